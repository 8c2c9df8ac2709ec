#version 300 es
// "Hidden/Tessaril/BlendVolume": the volume image "_VolumeTex" (premultiplied colour and coverage) over
// the main input, the camera picture.
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _VolumeTex;
in vec2 uv;
out vec4 fragColor;
void main() {
    vec4 volume = texture(_VolumeTex, uv);
    vec4 picture = texture(_MainTex, uv);
    fragColor = vec4(volume.rgb + picture.rgb * (1.0 - volume.a), volume.a + picture.a * (1.0 - volume.a));
}
