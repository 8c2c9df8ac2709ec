#version 300 es
// Vertex program of the depth pre-passes and of the resting look: the mesh in clip space.
in vec3 _Vertex;
uniform mat4 _MatrixMVP;
void main() { gl_Position = _MatrixMVP * vec4(_Vertex, 1.0); }
