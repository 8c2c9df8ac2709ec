// "Hidden/Tessaril/RayCast" (appended to VolumeSampling.glsl): front-to-back ray casting of the volume
// within its proxy mesh.
//
// Steps: the base step is the box diagonal divided by "maxSamples", so that at most "maxSamples" samples
// always reach through the whole volume (a step of one voxel of the largest axis needs "maxSamples" = 1.733
// x "maxSlices"). Over empty samples the ray strides "leap" steps at a time; on the first sample that shows
// after a stride it goes back to one step past the last empty sample and walks single steps until it is past
// that point again, so strides skip empty space without skipping thin surfaces. The start is jittered by
// "rayOffset2D" (red channel, tiled over the pixels) within one step. A sample's opacity is given per voxel
// of the largest axis and corrected to the step length. Rays end at the opaque depth ("depth2D", window
// depth, 1 where nothing is) with DEPTH_TEST; with INVERT_CULLING only the stretch between the front and back
// depths of the culling geometry ("cullFront2D", "cullBack2D", window depth, 0 where nothing is) is kept,
// with CULLING that stretch is removed (unless OVERLAY_VOIDS_CULLING lets the overlay show in it).
// Compositing ends early once the ray is all but opaque. The output is premultiplied colour and coverage.
//
// Gradients are fetched only where they are used: a gradient cut narrower than 0..1, TF_DATA_2D,
// or lighting (surfaceGradientFetches 0 to 3: 3 forward differences, 6 central differences, 32 or 54 fetches
// of wider stencils). SAMPLE_COUNT (for measurements only) writes the number of samples taken into red.

// The diagonal of the volume box (sqrt 3): the longest way through it, which "maxSamples" steps span.
const float kBoxDiagonal = 1.7320508;
// Coverage past which the rest of a ray cannot show: compositing stops.
const float kOpaqueEnough = 0.996;
// The largest opacity a sample keeps, so that its correction to the step length stays finite.
const float kMaxSampleOpacity = 0.999999;
// A ray parameter beyond the far plane (rays run 0..1): a culled stretch that never starts.
const float kBeyondRay = 2.0;
// A gradient shorter than this has no direction to shade by.
const float kFlatGradient = 1e-6;

uniform sampler2D rayOffset2D;
uniform float leap;
uniform float maxSamples;
uniform float maxSlices;
uniform float opacity;
uniform float hideZeros;

#ifdef TESSARIL_DEPTH_TEST
uniform sampler2D depth2D;
#endif
#if defined(TESSARIL_CULLING) || defined(TESSARIL_INVERT_CULLING)
uniform sampler2D cullFront2D;
uniform sampler2D cullBack2D;
#endif
#if defined(TESSARIL_LIGHT) || defined(TESSARIL_TF_LIGHT)
#define TESSARIL_LIT
uniform float surfaceThr;
uniform float surfaceAlpha;
uniform vec4 ambientColor;
uniform vec4 diffuseColor;
uniform vec4 specularColor;
uniform float shininess;
uniform float maxShadedSamples;
uniform float surfaceGradientFetches;
#endif
#ifdef TESSARIL_TF_LIGHT
uniform sampler2D tfLight2D;
#endif

#ifdef TESSARIL_LIT
// The gradient at p with the chosen stencil, of the values the gradient magnitude is taken of (before the
// value window, so that the window does not bend the normals).
vec3 gradientVector(vec3 p) {
    vec3 h = 1.0 / vec3(textureSize(data3D, 0));
    vec3 ex = vec3(h.x, 0.0, 0.0), ey = vec3(0.0, h.y, 0.0), ez = vec3(0.0, 0.0, h.z);
    if (surfaceGradientFetches < 0.5)
        return vec3(gradientSource(p + ex), gradientSource(p + ey), gradientSource(p + ez)) - vec3(gradientSource(p));
    vec3 g = vec3(gradientSource(p + ex) - gradientSource(p - ex), gradientSource(p + ey) - gradientSource(p - ey),
                  gradientSource(p + ez) - gradientSource(p - ez));
    if (surfaceGradientFetches < 1.5)
        return g;
    if (surfaceGradientFetches < 2.5) {
        // 32 fetches: the 26 neighbours (weighted as a Sobel stencil) and the axis neighbours two voxels away.
        g *= 2.0;
        for (int i = -1; i <= 1; i += 2)
            for (int j = -1; j <= 1; j += 2) {
                vec3 a = float(i) * ey + float(j) * ez, b = float(i) * ex + float(j) * ez;
                vec3 c = float(i) * ex + float(j) * ey;
                g += vec3(gradientSource(p + ex + a) - gradientSource(p - ex + a),
                          gradientSource(p + ey + b) - gradientSource(p - ey + b),
                          gradientSource(p + ez + c) - gradientSource(p - ez + c));
            }
        g += vec3(gradientSource(p + 2.0 * ex) - gradientSource(p - 2.0 * ex),
                  gradientSource(p + 2.0 * ey) - gradientSource(p - 2.0 * ey),
                  gradientSource(p + 2.0 * ez) - gradientSource(p - 2.0 * ez)) * 0.5;
        return g;
    }
    // 54 fetches: central differences along each axis over the 3 x 3 plane of neighbours across it.
    g = vec3(0.0);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            float w = (i == 0 ? 2.0 : 1.0) * (j == 0 ? 2.0 : 1.0);
            vec3 a = float(i) * ey + float(j) * ez, b = float(i) * ex + float(j) * ez;
            vec3 c = float(i) * ex + float(j) * ey;
            g += w * vec3(gradientSource(p + ex + a) - gradientSource(p - ex + a),
                          gradientSource(p + ey + b) - gradientSource(p - ey + b),
                          gradientSource(p + ez + c) - gradientSource(p - ez + c));
        }
    return g;
}

// Headlight shading of a surface sample; `toEye` points back along the ray.
vec3 shade(vec3 p, vec4 colour, vec3 toEye) {
    vec3 g = gradientVector(p);
    float len = length(g);
    if (len < kFlatGradient)
        return colour.rgb;
    vec3 n = -g / len;
    float diffuse = max(dot(n, toEye), 0.0);
    float specular = pow(max(dot(n, toEye), 0.0), shininess);
#ifdef TESSARIL_TF_LIGHT
    vec3 light = textureLod(tfLight2D, vec2(diffuse, specular), 0.0).rgb;
    return clamp(colour.rgb * (ambientColor.rgb + light), 0.0, 1.0);
#else
    return clamp(colour.rgb * (ambientColor.rgb + diffuseColor.rgb * diffuse) + specularColor.rgb * specular, 0.0, 1.0);
#endif
}
#endif

void main() {
    ViewRay ray = viewRay();
    vec2 span = boxSpan(ray);
    if (!isRayFragment(ray, span))
        discard;
    float tEnter = span.x;
    float tLeave = span.y;
#ifdef TESSARIL_DEPTH_TEST
    tLeave = min(tLeave, depthToRay(ray, textureLod(depth2D, ray.uv, 0.0).r));
#endif
    float cutFrom = kBeyondRay, cutTo = kBeyondRay;  // a removed stretch; none by default
#if defined(TESSARIL_CULLING) || defined(TESSARIL_INVERT_CULLING)
    float front = depthToRay(ray, textureLod(cullFront2D, ray.uv, 0.0).r);
    float back = depthToRay(ray, textureLod(cullBack2D, ray.uv, 0.0).r);
#ifdef TESSARIL_INVERT_CULLING
    tEnter = max(tEnter, front);
    tLeave = min(tLeave, back);
#else
    cutFrom = front;
    cutTo = back;
#endif
#endif

    float rayLength = length(ray.direction);
    float samples = max(maxSamples, 1.0);
    float dt = kBoxDiagonal / (samples * rayLength);
    float stride = dt * max(leap, 1.0);
    // Opacity is per voxel of the largest axis; a step covers this many of them.
    float voxelsPerStep = kBoxDiagonal * max(maxSlices, 1.0) / samples;
    vec2 offsetSize = vec2(textureSize(rayOffset2D, 0));
    float jitter = fract(textureLod(rayOffset2D, gl_FragCoord.xy / offsetSize, 0.0).r);
    float t = tEnter + jitter * dt;
    vec3 toEye = -normalize(ray.direction);
    bool skipZeros = hideZeros > 0.5;

    vec4 result = vec4(0.0);
    bool strode = false;
    float walkUntil = -1.0;
    int count = int(samples);
    int taken = 0;
#ifdef TESSARIL_LIT
    int shaded = 0;
    int maxShaded = int(maxShadedSamples);
#endif
    for (int i = 0; i < count; ++i) {
        if (t > tLeave)
            break;
        ++taken;
        vec3 p = ray.origin + t * ray.direction + 0.5;
        bool culled = t >= cutFrom && t <= cutTo;
        float value = 0.0;
        vec4 colour = culled ? vec4(0.0) : dataColour(p, skipZeros, -1.0, value);
#ifdef TESSARIL_OVERLAY
#ifdef TESSARIL_OVERLAY_VOIDS_CULLING
        colour = withOverlay(colour, overlayColour(p));
#else
        if (!culled)
            colour = withOverlay(colour, overlayColour(p));
#endif
#endif
        colour.a = clamp(colour.a * opacity, 0.0, 1.0);
        // Selects rather than branches: llvmpipe runs every branch for the whole group of pixels anyway,
        // and the masks of continue statements cost more than the arithmetic they skip.
        bool empty = colour.a <= 0.0;
        // A stride landed on something: walk back over the stretch it skipped.
        bool walkBack = !empty && strode && stride > dt;
        bool composite = !empty && !walkBack;
#ifdef TESSARIL_LIT
        if (composite && !culled && value >= surfaceThr && shaded < maxShaded) {
            colour.rgb = shade(p, colour, toEye);
            colour.a = max(colour.a, surfaceAlpha);
            ++shaded;
        }
#endif
        float alpha = composite ? 1.0 - pow(1.0 - min(colour.a, kMaxSampleOpacity), voxelsPerStep) : 0.0;
        result.rgb += (1.0 - result.a) * alpha * colour.rgb;
        result.a += (1.0 - result.a) * alpha;
        if (result.a > kOpaqueEnough)
            break;
        strode = empty && t >= walkUntil;
        walkUntil = walkBack ? t : walkUntil;
        t += strode ? stride : (walkBack ? dt - stride : dt);
    }
#ifdef TESSARIL_SAMPLE_COUNT
    fragColor = vec4(float(taken), 0.0, 0.0, 1.0);
#else
    fragColor = result;
#endif
}
