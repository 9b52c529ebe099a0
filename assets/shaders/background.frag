#version 300 es
// The camera's solid background colour ("Engine/Background"), drawn like a sky: after
// the opaque geometry, on the far plane, so only the pixels nothing covers are filled
// (cheaper than clearing the whole picture first).
// @vertex sky
precision highp float;

uniform vec4 u_Background;

out vec4 o_Colour;

void main() {
    o_Colour = u_Background;
}
