#version 300 es
// The disk ring ("Orbitune/Ring"). In the ring's own frame a point at polar angle t
// (degrees from local +x toward +y) shows ring angle t - _Rotation, wrapped into 0..360.
// So a ball resting at +y of a controller that shares the ring's orientation, turned by
// b about z, sits at t = 90 + b and meets ring angle b - _Rotation + 90: the angle the
// hit judgement reads.
//
// Ranges, tested in the judgement's order: [_Angle1Start, _Angle1End) in _Color1 (score;
// 0..360 is a colour changer), then the obstacle ranges in _Color2 and _Color4, whose
// ends are wrapped once like the judgement's (an end of 360 becomes 0, so that range is
// empty, as the judgement never calls it an obstacle). Everything else is empty, and
// [_TransparentStart, _TransparentEnd) (any values, wrapped) is cut out.
//
// The face toward the camera shows the colours exactly across the middle of the band;
// only its edges and the walls are shaded. The polar angle comes from the ring mesh's uv
// (ring.vert), so the ring is drawn with the "ring" mesh or one laid out like it.
// @cull back
// @zwrite on
precision highp float;

uniform vec3 u_FogColor;
uniform float u_Brightness;
uniform vec4 _Color1;
uniform vec4 _Color2;
uniform vec4 _Color4;

in float v_Angle;
in vec2 v_Local;
in vec2 v_VertexDir;
in float v_Band;
in vec2 v_Shade;
in float v_Fog;
flat in vec4 v_Ranges;
flat in vec4 v_MoreRanges;
out vec4 o_Colour;

bool InRange(float a, float start, float end) {
    return a >= start && a < end;
}

void main() {
    // The interpolated direction has the interpolated angle (to well under a thousandth of
    // a degree); the small turn from it to the pixel's own position is its cross over its
    // dot product.
    float across = v_VertexDir.x * v_Local.y - v_VertexDir.y * v_Local.x;
    float along = dot(v_VertexDir, v_Local);
    float a = mod(v_Angle + degrees(across / along), 360.0);
    if (a >= 360.0) {
        a -= 360.0;
    }

    float cutWidth = v_MoreRanges.w;
    if (cutWidth > 0.0 && (cutWidth >= 360.0 || mod(a - v_MoreRanges.z, 360.0) < cutWidth)) {
        discard;
    }

    vec4 colour;
    if (InRange(a, v_Ranges.x, v_Ranges.y)) {
        colour = _Color1;
    } else if (InRange(a, v_Ranges.z, v_Ranges.w)) {
        colour = _Color2;
    } else if (InRange(a, v_MoreRanges.x, v_MoreRanges.y)) {
        colour = _Color4;
    } else {
        discard;
    }

    vec3 rgb = colour.rgb;
    if (v_Band <= 1.0) {
        // Front face: a bright lip along both edges of the band.
        float edge = min(v_Band, 1.0 - v_Band);
        float t = clamp(edge * 12.5, 0.0, 1.0);
        float lip = 1.0 - t * t * (3.0 - 2.0 * t);
        rgb = mix(rgb, min(rgb * 1.35 + 0.25, vec3(1.0)), lip * 0.8);
    } else {
        // Back face and walls: lit, a little darker than the face.
        rgb = rgb * 0.8 * v_Shade.x + v_Shade.y;
    }
    float fog = clamp(v_Fog, 0.0, 1.0);
    rgb = mix(rgb, u_FogColor, fog * fog * (3.0 - 2.0 * fog));
    o_Colour = vec4(rgb * u_Brightness, colour.a);
}
