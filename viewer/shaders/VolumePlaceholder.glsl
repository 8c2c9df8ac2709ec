#version 300 es
// "Hidden/Tessaril/VolumePlaceholder": the resting look of a volume object outside the renderers' own
// passes draws nothing; the renderers draw the volume in their passes.
precision mediump float;
out vec4 fragColor;
void main() { discard; }
