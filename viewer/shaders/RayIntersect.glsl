// "Hidden/Tessaril/RayIntersect" (appended to VolumeSampling.glsl): the volume's values where the view ray
// meets the cutting plane {p : planeNormal . p = planeOffset}, p in the volume object's space (the volume
// spans -0.5..0.5), through the same value window, cut ranges, transfer function, overlay, contrast and
// brightness as the ray caster.
//
// Scalar data without a transfer function is drawn as opaque grey (zeros included); a transfer function or
// RGBA data gives its own opacity. Points outside the volume, and samples that a cut range leaves out, are
// not drawn. The output is premultiplied colour and coverage.

uniform vec4 planeNormal;
uniform float planeOffset;

void main() {
    ViewRay ray = viewRay();
    vec2 span = boxSpan(ray);
    if (!isRayFragment(ray, span))
        discard;
    float across = dot(planeNormal.xyz, ray.direction);
    if (abs(across) < kParallel)
        discard;
    float t = (planeOffset - dot(planeNormal.xyz, ray.origin)) / across;
    if (t < span.x || t > span.y)
        discard;
    vec3 p = ray.origin + t * ray.direction + 0.5;
    float value;
    vec4 colour = dataColour(p, false, 1.0, value);
#ifdef TESSARIL_OVERLAY
    colour = withOverlay(colour, overlayColour(p));
#endif
    if (colour.a <= 0.0)
        discard;
    fragColor = vec4(colour.rgb * colour.a, colour.a);
}
