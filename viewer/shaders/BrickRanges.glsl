#version 300 es
// "Hidden/Tessaril/BrickRanges": the smallest and largest red + alpha (the value as the ray caster's
// tables read it) of one brick of "_MainTex" and the border voxel around it, one fragment a brick: x across
// the bricks' x, y across their y and then z ("bricksY" rows a layer of bricks).
precision highp float;
precision highp int;
precision highp sampler3D;
uniform sampler3D _MainTex;
uniform float brickVoxels;
uniform float bricksY;
out vec4 fragColor;
void main() {
    int b = int(brickVoxels);
    int rows = int(bricksY);
    ivec2 f = ivec2(gl_FragCoord.xy);
    ivec3 brick = ivec3(f.x, f.y % rows, f.y / rows);
    ivec3 last = textureSize(_MainTex, 0) - 1;
    ivec3 lo = clamp(brick * b - 1, ivec3(0), last), hi = clamp(brick * b + b, ivec3(0), last);
    float low = 3.0e38, high = -3.0e38;
    for (int z = lo.z; z <= hi.z; ++z)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) {
                vec4 texel = texelFetch(_MainTex, ivec3(x, y, z), 0);
                float v = texel.r + texel.a;
                low = min(low, v);
                high = max(high, v);
            }
    fragColor = vec4(low, high, 0.0, 1.0);
}
