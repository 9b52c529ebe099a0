#version 300 es
// A triangle over the whole screen; each pixel gets its view direction.
uniform mat4 u_InvViewProj;
out vec3 v_Dir;
out vec2 v_Screen;

void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 ndc = corner * 2.0 - 1.0;
    vec4 far = u_InvViewProj * vec4(ndc, 1.0, 1.0);
    v_Dir = far.xyz / far.w;
    v_Screen = corner;
    // On the far plane: drawn after the opaque geometry, it fills only what they left.
    gl_Position = vec4(ndc, 1.0, 1.0);
}
