// The engine's default material: images, text and lines are their picture
// tinted by the vertex colour; full-screen copies use it with white vertices.
uniform sampler2D _MainTex;

#pass Default
#fragment
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color;
}
