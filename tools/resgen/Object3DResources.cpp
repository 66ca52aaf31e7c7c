// The 3D layers' meshes are written as .x text in the left-handed space the layers draw in:
// picture pixels, x right, y down the screen, z away from the viewer. Texture v is 0 at the
// top of a picture.

#include "Object3DResources.h"
#include "Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace lumetra::resgen {

namespace {

constexpr float kPi = 3.14159265f;

struct Vertex {
    float x, y, z, u, v;
};
using Face = std::array<int, 3>;

std::string Number(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(f));
    return text;
}

std::string XFile(const std::string& name, const std::vector<Vertex>& vertices,
                  const std::vector<Face>& faces) {
    std::string s = "xof 0303txt 0032\n\nFrame " + name + " {\n  Mesh " + name + "Mesh {\n";
    s += "    " + std::to_string(vertices.size()) + ";\n";
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        s += "    " + Number(v.x) + ";" + Number(v.y) + ";" + Number(v.z) + ";" +
             (i + 1 < vertices.size() ? ",\n" : ";\n");
    }
    s += "    " + std::to_string(faces.size()) + ";\n";
    for (size_t i = 0; i < faces.size(); ++i) {
        s += "    3;" + std::to_string(faces[i][0]) + "," + std::to_string(faces[i][1]) + "," +
             std::to_string(faces[i][2]) + (i + 1 < faces.size() ? ";,\n" : ";;\n");
    }
    s += "    MeshTextureCoords {\n      " + std::to_string(vertices.size()) + ";\n";
    for (size_t i = 0; i < vertices.size(); ++i) {
        s += "      " + Number(vertices[i].u) + ";" + Number(vertices[i].v) + ";" +
             (i + 1 < vertices.size() ? ",\n" : ";\n");
    }
    s += "    }\n  }\n}\n";
    return s;
}

// Every triangle once more with the other winding, for a mesh drawn with one cull mode that
// must show from every side.
void BothWindings(std::vector<Face>& faces) {
    const size_t n = faces.size();
    for (size_t i = 0; i < n; ++i) faces.push_back({faces[i][0], faces[i][2], faces[i][1]});
}

// A grid of columns × rows cells over (u, v) in [0, 1]², placed by `at`.
template <class At>
void Grid(int columns, int rows, At at, std::vector<Vertex>& vertices, std::vector<Face>& faces) {
    const int first = static_cast<int>(vertices.size());
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            const float u = static_cast<float>(i) / columns, v = static_cast<float>(j) / rows;
            vertices.push_back(at(u, v));
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const int a = first + j * (columns + 1) + i, b = a + 1, c = a + columns + 1, d = c + 1;
            faces.push_back({a, b, c});
            faces.push_back({c, b, d});
        }
    }
}

// 68: the body, 90 units along z with the head at +z: head, thorax and a long abdomen, drawn
// from both sides.
std::string ButterflyBody() {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    const auto radius = [](float t) {  // t: 0 at the tail, 1 at the head
        const float abdomen = 5.5f * std::sin(std::min(t / 0.62f, 1.0f) * kPi * 0.5f + 0.2f);
        const float thorax = 7.5f * std::exp(-std::pow((t - 0.74f) / 0.09f, 2.0f));
        const float head = 5.0f * std::exp(-std::pow((t - 0.93f) / 0.05f, 2.0f));
        return std::max({abdomen * (t < 0.66f ? 1.0f : 0.6f), thorax, head, 0.3f}) *
               std::sqrt(std::max(0.0f, 1.0f - std::pow(2 * t - 1, 16.0f)));
    };
    Grid(10, 16, [&](float u, float v) {
        const float t = 1 - v, angle = u * 2 * kPi, r = radius(t);
        return Vertex{r * std::cos(angle), r * std::sin(angle), (t - 0.5f) * 90, u, v};
    }, vertices, faces);
    BothWindings(faces);
    return XFile("Body", vertices, faces);
}

// 69: one wing in the x–z plane, hinged along z at x = 0, 100 units out along +x, its leading
// edge towards +z; the picture's u runs out along the wing, v from the leading edge back.
std::string ButterflyWing() {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    Grid(2, 2, [](float u, float v) { return Vertex{u * 100, 0, 50 - v * 100, u, v}; }, vertices,
         faces);
    return XFile("Wing", vertices, faces);
}

// 70: a flat square, 100 × 100 in the x–z plane, centred; +z is the top of its picture.
std::string ClockSquare() {
    std::vector<Vertex> vertices{
        {-50, 0, 50, 0, 0}, {50, 0, 50, 1, 0}, {-50, 0, -50, 0, 1}, {50, 0, -50, 1, 1}};
    std::vector<Face> faces{{0, 1, 2}, {2, 1, 3}};
    return XFile("Square", vertices, faces);
}

// 136: a leaf, 100 units long along y and 60 wide, slightly cupped along its middle.
std::string Leaf() {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    Grid(4, 6, [](float u, float v) {
        const float x = (u - 0.5f) * 60, y = (v - 0.5f) * 100;
        return Vertex{x, y, 0.012f * x * x - 6 * std::sin(v * kPi), u, v};
    }, vertices, faces);
    return XFile("Leaf", vertices, faces);
}

void Put(float out[4], float r, float g, float b, float a) {
    out[0] = r, out[1] = g, out[2] = b, out[3] = std::clamp(a, 0.0f, 1.0f);
}

// 71: the face: a cream dial with a dark rim, twelve hour marks and minute ticks, transparent
// outside the circle; twelve o'clock at the top.
void ClockFace(float u, float v, float out[4]) {
    const float x = u - 0.5f, y = 0.5f - v, d = std::hypot(x, y) * 2;
    const float inside = Smooth(1.0f, 0.985f, d);
    float r = 0.96f, g = 0.93f, b = 0.84f;
    // A soft shade towards the rim, then the rim.
    const float shade = 1 - 0.12f * Smooth(0.6f, 0.93f, d);
    r *= shade, g *= shade, b *= shade;
    const float rim = Smooth(0.90f, 0.93f, d);
    const float angle = std::atan2(x, y);  // clockwise from twelve
    const float sector = angle / (2 * kPi) * 60;
    const float fromTick = std::fabs(sector - std::round(sector));  // in minutes
    const bool hour = static_cast<int>(std::lround(sector)) % 5 == 0;
    const float width = hour ? 0.22f : 0.08f, inner = hour ? 0.70f : 0.80f;
    const float tick = Smooth(width, width * 0.6f, fromTick) * Smooth(inner - 0.01f, inner, d) *
                       Smooth(0.89f, 0.87f, d);
    const float dark = std::max(rim, tick);
    r += (0.12f - r) * dark, g += (0.10f - g) * dark, b += (0.10f - b) * dark;
    // The centre cap.
    const float cap = Smooth(0.045f, 0.035f, d);
    r += (0.15f - r) * cap, g += (0.12f - g) * cap, b += (0.10f - b) * cap;
    Put(out, r, g, b, inside);
}

// 72: a hand pointing up: a dark bar the full width of the picture with a pointed top; the
// pivot lies at v ≈ 0.83, and the short tail below it is there too.
void ClockHand(float u, float v, float out[4]) {
    const float tip = 0.08f;  // the point
    const float half = v < tip ? 0.5f * v / tip : 0.5f;
    const float across = std::fabs(u - 0.5f);
    const float a = Smooth(half + 0.02f, half - 0.02f, across);
    Put(out, 0.10f, 0.09f, 0.10f, a);
}

// 135: a wing: fore- and hindwing lobes in orange with black veins, a black border with white
// spots, transparent elsewhere; u runs from the body out, v from the leading edge back.
void Wing(float u, float v, float out[4]) {
    const float fore = std::hypot((u - 0.02f) / 0.98f, (v - 0.08f) / 0.52f);
    const float hind = std::hypot((u - 0.02f) / 0.64f, (v - 0.50f) / 0.48f);
    const float shape = std::min(fore, hind);
    const float a = Smooth(1.0f, 0.96f, shape) * Smooth(0.0f, 0.02f, u);
    const float border = Smooth(0.80f, 0.86f, shape);
    const float angle = std::atan2(v - 0.35f, u + 0.05f);
    const float veins = Smooth(0.04f, 0.015f, std::fabs(std::sin(angle * 9))) * Smooth(0.15f, 0.3f, shape);
    const float spot = Smooth(0.35f, 0.2f, std::fabs(std::sin(angle * 13))) * Smooth(0.86f, 0.88f, shape) *
                       Smooth(0.97f, 0.94f, shape);
    float r = 0.98f, g = 0.52f + 0.2f * (1 - shape), b = 0.08f;
    const float black = std::max(border, veins);
    r *= 1 - black, g *= 1 - black, b *= 1 - black;
    r += spot * (1 - r), g += spot * (1 - g), b += spot * (1 - b);
    Put(out, r, g, b, a);
}

// 137: a leaf in autumn colours: pointed at both ends, a midrib and side veins.
void LeafPicture(float u, float v, float out[4]) {
    const float x = (u - 0.5f) * 2;                  // -1..1 across
    const float halfWidth = std::pow(std::sin(v * kPi), 0.8f) * 0.95f;
    const float a = Smooth(halfWidth, halfWidth - 0.06f, std::fabs(x));
    const float rib = Smooth(0.05f, 0.02f, std::fabs(x));
    const float side = Smooth(0.06f, 0.02f, std::fabs(std::sin((v - std::fabs(x) * 0.35f) * 28)));
    const float heat = 0.5f + 0.5f * std::sin(u * 5 + v * 7);
    float r = 0.85f + 0.1f * heat, g = 0.35f + 0.25f * heat, b = 0.08f;
    const float dark = std::max(rib, side * 0.5f) * 0.45f;
    r *= 1 - dark, g *= 1 - dark, b *= 1 - dark;
    Put(out, r, g, b, a);
}

}  // namespace

std::vector<std::pair<int, std::string>> Object3DMeshes() {
    return {{68, ButterflyBody()}, {69, ButterflyWing()}, {70, ClockSquare()}, {136, Leaf()}};
}

std::vector<SpritePicture> Object3DPictures() {
    return {{71, 256, 256, ClockFace},
            {72, 16, 128, ClockHand},
            {135, 128, 128, Wing},
            {137, 64, 96, LeafPicture}};
}

}  // namespace lumetra::resgen
