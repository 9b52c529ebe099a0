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
// only its edges and the walls are shaded.
// @cull back
// @zwrite on
precision highp float;
#include "common.glsl"

uniform vec4 _Color1;
uniform vec4 _Color2;
uniform vec4 _Color4;
uniform float _Rotation;
uniform float _Angle1Start;
uniform float _Angle1End;
uniform float _Angle2Start;
uniform float _Angle2End;
uniform float _Angle4Start;
uniform float _Angle4End;
uniform float _TransparentStart;
uniform float _TransparentEnd;

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
in vec3 v_LocalPos;
out vec4 o_Colour;

float Positive(float angle) {
    if (angle >= 360.0) {
        return angle - 360.0;
    }
    if (angle < 0.0) {
        return angle + 360.0;
    }
    return angle;
}

bool InRange(float a, float start, float end) {
    return a >= start && a < end;
}

void main() {
    float polar = degrees(atan(v_LocalPos.y, v_LocalPos.x));
    float a = mod(polar - _Rotation, 360.0);
    if (a >= 360.0) {
        a -= 360.0;
    }

    float cutWidth = _TransparentEnd - _TransparentStart;
    if (cutWidth > 0.0 && (cutWidth >= 360.0 || mod(a - _TransparentStart, 360.0) < cutWidth)) {
        discard;
    }

    vec4 colour;
    if (InRange(a, _Angle1Start, _Angle1End)) {
        colour = _Color1;
    } else if (InRange(a, Positive(_Angle2Start), Positive(_Angle2End))) {
        colour = _Color2;
    } else if (InRange(a, Positive(_Angle4Start), Positive(_Angle4End))) {
        colour = _Color4;
    } else {
        discard;
    }

    vec3 rgb = colour.rgb;
    vec3 viewDir = normalize(v_WorldPos - u_CameraPos);
    if (v_Uv.y <= 1.0) {
        // Front face: a bright lip along both edges of the band.
        float edge = min(v_Uv.y, 1.0 - v_Uv.y);
        float lip = 1.0 - smoothstep(0.0, 0.08, edge);
        rgb = mix(rgb, min(rgb * 1.35 + 0.25, vec3(1.0)), lip * 0.8);
    } else {
        // Back face and walls: lit, a little darker than the face.
        rgb = SoftLight(rgb * 0.8, v_Normal, viewDir, 0.6);
    }
    o_Colour = Finish(ApplyFog(rgb, v_WorldPos), colour.a);
}
