#version 300 es
// Vertex program of the full-screen passes: the quad in clip space, its texture coordinates passed on.
in vec3 _Vertex;
in vec2 _UV;
out vec2 uv;
void main() {
    uv = _UV;
    gl_Position = vec4(_Vertex.xy, 0.0, 1.0);
}
