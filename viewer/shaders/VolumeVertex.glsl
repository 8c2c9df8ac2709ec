#version 300 es
// The vertex program of both volume passes: the proxy mesh in clip space, its object-space position passed
// on, and the two ends of the view ray through the vertex (near and far plane, object space, homogeneous).
// Those ends are linear in clip space, so perspective-correct interpolation hands each fragment the exact
// ray through its pixel, also where the near plane clips the mesh, without matrix work per fragment.
in vec3 _Vertex;
uniform mat4 _MatrixMVP;
uniform mat4 _MatrixInvVP;
uniform mat4 _WorldToObject;
out vec3 objectPosition;
out vec4 nearObject;
out vec4 farObject;
void main() {
    objectPosition = _Vertex;
    vec4 clip = _MatrixMVP * vec4(_Vertex, 1.0);
    gl_Position = clip;
#ifdef TESSARIL_RAY_EXITS
    // Drawn where the rays leave the box, which may lie past the far plane: clipped only behind the eye
    // (the program bounds each ray by the view's depth range itself; nothing reads this depth).
    gl_Position.z = 0.0;
#endif
    mat4 clipToObject = _WorldToObject * _MatrixInvVP;
    nearObject = clipToObject * vec4(clip.xy, -clip.w, clip.w);
    farObject = clipToObject * vec4(clip.xy, clip.w, clip.w);
}
