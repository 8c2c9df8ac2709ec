#version 300 es
// "Hidden/Tessaril/OpaqueDepth", "Hidden/Tessaril/CullingDepthFront", "Hidden/Tessaril/CullingDepthBack":
// the window depth (0 near, 1 far) of what they draw, into red.
precision highp float;
out vec4 fragColor;
void main() { fragColor = vec4(gl_FragCoord.z, 0.0, 0.0, 1.0); }
