#version 300 es
// The ring's vertex stage (see ring.frag). The ring mesh carries each vertex's polar
// angle in uv.x (angle / 360), so the pixels need no arc tangent; the range bounds and
// the cut-out, which depend on the material alone, are wrapped once here.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;

uniform mat4 u_Model;
uniform mat4 u_NormalMatrix;
uniform mat4 u_ViewProj;
uniform vec3 u_CameraPos;
uniform vec2 u_FogRange;
uniform vec3 u_LightDir;

uniform float _Rotation;
uniform float _Angle1Start;
uniform float _Angle1End;
uniform float _Angle2Start;
uniform float _Angle2End;
uniform float _Angle4Start;
uniform float _Angle4End;
uniform float _TransparentStart;
uniform float _TransparentEnd;

// Ring angle before wrapping: polar angle - _Rotation, interpolated from the vertices.
out float v_Angle;
// Position in the ring's plane and the vertex's own direction in it: across a flat
// triangle the angle does not run linearly, and these two correct it (ring.frag).
out vec2 v_Local;
out vec2 v_VertexDir;
// Across the band: 0..1 on the face toward the camera, above 1 on the back and walls.
out float v_Band;
// Light of the back and walls: colour * x + y (SoftLight per vertex).
out vec2 v_Shade;
out float v_Fog;
// Score range, first obstacle range (ends wrapped once as the judgement wraps them).
flat out vec4 v_Ranges;
// Second obstacle range, then the cut-out's start (wrapped) and width (0: none).
flat out vec4 v_MoreRanges;

float Positive(float angle) {
    if (angle >= 360.0) {
        return angle - 360.0;
    }
    if (angle < 0.0) {
        return angle + 360.0;
    }
    return angle;
}

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    v_Angle = a_Uv.x * 360.0 - _Rotation;
    v_Local = a_Position.xy;
    float turn = radians(a_Uv.x * 360.0);
    v_VertexDir = vec2(cos(turn), sin(turn));
    v_Band = a_Uv.y;
    v_Ranges = vec4(_Angle1Start, _Angle1End, Positive(_Angle2Start), Positive(_Angle2End));
    float cutWidth = _TransparentEnd - _TransparentStart;
    v_MoreRanges = vec4(Positive(_Angle4Start), Positive(_Angle4End), _TransparentStart,
                        max(cutWidth, 0.0));

    // The back face and the walls are small and flat: lit per vertex as SoftLight does.
    vec3 n = normalize(mat3(u_NormalMatrix) * a_Normal);
    vec3 viewDir = normalize(world.xyz - u_CameraPos);
    float wrap = clamp((dot(n, u_LightDir) + 0.45) / 1.45, 0.0, 1.0);
    float fill = clamp(-n.y * 0.5 + 0.5, 0.0, 1.0) * 0.18;
    float rimBase = 1.0 - clamp(dot(n, -viewDir), 0.0, 1.0);
    float rim = rimBase * rimBase * rimBase * 0.6;
    v_Shade = vec2(0.32 + 0.68 * wrap + fill + rim, rim * 0.15);

    v_Fog = u_FogRange.y > u_FogRange.x
                ? (distance(world.xyz, u_CameraPos) - u_FogRange.x) / (u_FogRange.y - u_FogRange.x)
                : -1.0;
    gl_Position = u_ViewProj * world;
}
