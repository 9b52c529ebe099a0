#version 300 es
// Interface images and text ("Engine/UI"): mode 0 draws the texture tinted by the
// vertex colour, mode 1 a glyph's coverage in the vertex colour.
// @blend alpha
precision mediump float;

uniform sampler2D u_Texture;
uniform float u_Brightness;

in vec2 v_Uv;
in vec4 v_Colour;
in float v_Mode;
out vec4 o_Colour;

void main() {
    vec4 texel = texture(u_Texture, v_Uv);
    vec4 colour = v_Mode < 0.5 ? texel * v_Colour : vec4(v_Colour.rgb, v_Colour.a * texel.r);
    o_Colour = vec4(colour.rgb * u_Brightness, colour.a);
}
