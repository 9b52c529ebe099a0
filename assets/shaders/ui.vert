#version 300 es
// Interface quads in pixels (origin bottom left).
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Colour;
layout(location = 3) in float a_Mode;

uniform vec2 u_Screen;

out vec2 v_Uv;
out vec4 v_Colour;
out float v_Mode;

void main() {
    v_Uv = a_Uv;
    v_Colour = a_Colour;
    v_Mode = a_Mode;
    gl_Position = vec4(a_Position / u_Screen * 2.0 - 1.0, 0.0, 1.0);
}
