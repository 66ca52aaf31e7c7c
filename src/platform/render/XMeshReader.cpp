// .x meshes without assimp (LoadXMesh of the Windows build: assimp has no mingw package). Reads the text
// and the binary encodings into one token stream and takes from it what the layers draw: the
// Mesh objects (positions, faces, MeshTextureCoords, MeshNormals), placed by the
// FrameTransformMatrix of every enclosing Frame. Templates, references and other objects are
// skipped. The result is what XMesh.cpp gives from assimp: each face corner a vertex
// (position, texture pair and the file's normal), identical ones joined in order of first use,
// faces of more than three corners split into a fan, normals then computed from the faces.
// The MSZIP-compressed encodings ("tzip", "bzip") are refused with an error.
#include "platform/render/XMeshReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace lumetra {

namespace {

// Leaves *error untouched when the caller passes null.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

struct Token {
    // The default token is End, which also stands for a broken or exhausted stream; the Parser
    // sees no difference between text and binary tokens.
    enum Kind { Name, Open, Close, Number, End } kind = End;
    Token() = default;
    explicit Token(Kind k) : kind(k) {}
    std::string name;  // Name
    double number = 0;  // Number
};

// The tokens of a text file: names, braces and numbers; separators (; ,), angle-bracketed
// UUIDs, comments (// and #) and quoted strings are skipped.
class TextTokens {
public:
    explicit TextTokens(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // Loops until it can return a token and returns End at the end of the bytes; each branch
    // leaves pos_ just past what it consumed.
    Token Next() {
        while (pos_ < bytes_.size()) {
            const char c = static_cast<char>(bytes_[pos_]);
            if (c == '{') return ++pos_, Token{Token::Open};
            if (c == '}') return ++pos_, Token{Token::Close};
            if (c == '/' || c == '#') {
                // A single '/' is no comment and falls through to be skipped as a separator.
                if (c == '#' || (pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '/')) {
                    while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
                    continue;
                }
            }
            if (c == '<') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '>') ++pos_;
                // Steps past the '>' that ends the UUID.
                ++pos_;
                continue;
            }
            if (c == '"') {
                ++pos_;
                while (pos_ < bytes_.size() && bytes_[pos_] != '"') ++pos_;
                ++pos_;
                continue;
            }
            // A leading sign or '.' starts a number, so ".5" and "-1e3" come whole; a name can
            // never begin with a digit.
            if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) return NumberToken();
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                const size_t start = pos_;
                // After the first character, names may hold '-' and '.', so a frame named
                // "Body-1.x" stays one token.
                while (pos_ < bytes_.size() &&
                       (std::isalnum(bytes_[pos_]) || bytes_[pos_] == '_' || bytes_[pos_] == '-' ||
                        bytes_[pos_] == '.')) {
                    ++pos_;
                }
                Token t{Token::Name};
                t.name.assign(reinterpret_cast<const char*>(bytes_.data()) + start, pos_ - start);
                return t;
            }
            ++pos_;  // separators and anything else
        }
        return {};
    }

private:
    // std::from_chars does not accept a leading '+', so it is stepped over first. Example: at
    // "-0.25;" this reads -0.25 and leaves pos_ on the ';'.
    Token NumberToken() {
        const char* begin = reinterpret_cast<const char*>(bytes_.data()) + pos_;
        const char* end = reinterpret_cast<const char*>(bytes_.data()) + bytes_.size();
        if (*begin == '+') ++begin;
        double value = 0;
        auto [stop, problem] = std::from_chars(begin, end, value);
        // Example: at "- x" parsing fails, pos_ moves one past the '-', and reading resumes at the
        // space.
        if (problem != std::errc() || stop == begin) {
            // A lone sign or dot: skip it.
            pos_ = static_cast<size_t>(begin - reinterpret_cast<const char*>(bytes_.data())) + 1;
            return Next();
        }
        pos_ = static_cast<size_t>(stop - reinterpret_cast<const char*>(bytes_.data()));
        Token t{Token::Number};
        t.number = value;
        return t;
    }

    std::span<const uint8_t> bytes_;
    // Starts after the 16-byte header, which MeshFileSizeAllowed guarantees is present.
    size_t pos_ = 16;  // after the header
};

// The tokens of a binary file: names, braces, and the integer and float lists one number at
// a time. Strings, GUIDs and the other tokens are skipped.
class BinaryTokens {
public:
    // doubles picks 8-byte float list entries instead of 4-byte ones, following the header's float
    // size.
    BinaryTokens(std::span<const uint8_t> bytes, bool doubles) : bytes_(bytes), doubles_(doubles) {}
    Token Next() {
        while (true) {
            // Inside a list, each call hands out the next element as a Number token until
            // listLeft_ reaches 0; a list cut short by the end of the bytes yields End.
            if (listLeft_ > 0) {
                --listLeft_;
                Token t{Token::Number};
                if (listFloats_ && doubles_) {
                    double d = 0;
                    if (!Read(&d, 8)) return {};
                    t.number = d;
                } else if (listFloats_) {
                    float f = 0;
                    if (!Read(&f, 4)) return {};
                    t.number = f;
                } else {
                    uint32_t u = 0;
                    if (!Read(&u, 4)) return {};
                    t.number = u;
                }
                return t;
            }
            // The kind is copied in host byte order; any read past the end yields End.
            uint16_t kind = 0;
            if (!Read(&kind, 2)) return {};
            uint32_t count = 0;
            switch (kind) {
                case 1: {  // name
                    // Comparing count with the bytes left cannot overflow the way pos_ + count
                    // could, and pos_ never exceeds the size.
                    if (!Read(&count, 4) || count > bytes_.size() - pos_) return {};
                    Token t{Token::Name};
                    t.name.assign(reinterpret_cast<const char*>(bytes_.data()) + pos_, count);
                    pos_ += count;
                    return t;
                }
                case 2:  // string, then its terminator token
                    if (!Read(&count, 4) || count > bytes_.size() - pos_) return {};
                    pos_ += count;
                    if (!Skip(2)) return {};
                    break;
                case 3:  // integer
                    if (!Skip(4)) return {};
                    break;
                case 5:  // GUID
                    if (!Skip(16)) return {};
                    break;
                case 6:  // integer list
                case 7:  // float list
                    if (!Read(&count, 4)) return {};
                    // Only the count is read here; the loop's next pass starts returning the
                    // elements.
                    listLeft_ = count;
                    listFloats_ = kind == 7;
                    break;
                case 0x0A:
                    return Token{Token::Open};
                case 0x1F: {  // the template keyword: a name, as in the text encoding
                    Token t{Token::Name};
                    t.name = "template";
                    return t;
                }
                case 0x0B:
                    return Token{Token::Close};
                default:  // punctuation and template keywords carry no data
                    // Kinds in this range that reach here are passed over; anything outside it
                    // ends the stream.
                    if (kind < 0x0A || kind > 0x3F) return {};  // not a token: the file is broken
                    break;
            }
        }
    }

private:
    // Copies n bytes at pos_ and advances, or fails without moving when fewer remain.
    bool Read(void* out, size_t n) {
        if (n > bytes_.size() - pos_) return false;
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool Skip(size_t n) {
        if (n > bytes_.size() - pos_) return false;
        pos_ += n;
        return true;
    }

    std::span<const uint8_t> bytes_;
    bool doubles_;
    size_t pos_ = 16;
    uint64_t listLeft_ = 0;
    bool listFloats_ = false;
};

using Matrix = std::array<double, 16>;  // row-major, row vectors (p' = p × M)

Matrix Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
// Returns a × b; with row vectors, p × (a × b) applies a first, then b.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
    }
    return out;
}

template <class Tokens>
class Parser {
public:
    // Reads the first token, so token_ always holds the token being looked at.
    explicit Parser(Tokens tokens) : tokens_(std::move(tokens)) { Advance(); }

    // Walks the top level until End or the first problem; each data object here starts from a
    // fresh identity transform.
    bool Parse() {
        while (token_.kind != Token::End && problem_.empty()) {
            if (token_.kind == Token::Name) {
                Object(Identity(), 0);
            } else if (token_.kind == Token::Open) {
                Advance();  // a reference or an object without a type: nothing to draw
                SkipBody();
            } else {
                Advance();  // stray numbers or closing braces at the top
            }
        }
        return problem_.empty();
    }

    // Holds the first refusal; methods return as soon as it is set, and callers test it before
    // going on.
    std::string problem_;
    MeshData out_;

private:
    void Advance() { token_ = tokens_.Next(); }

    // A data object at a Name token: "Type [name] { ... }".
    void Object(const Matrix& parent, unsigned depth) {
        // depth grows with each nested object, which bounds the recursion.
        if (depth > 256) {
            problem_ = "frames nested too deeply";
            return;
        }
        const std::string type = token_.name;
        Advance();
        // Example: "Mesh body {" reads the type Mesh, skips the name and enters the body; "Mesh ;"
        // with no brace is passed over as a bare word.
        if (token_.kind == Token::Name) Advance();  // the object's own name
        if (token_.kind != Token::Open) return;     // a reference or a bare word
        Advance();
        if (type == "template") {
            SkipBody();
        } else if (type == "Frame") {
            Frame(parent, depth);
        } else if (type == "Mesh") {
            Mesh(parent, depth);
        } else {
            SkipBody();
        }
    }

    // A reference to another object ("{ Name }") inside a frame or a mesh: skipped whole.
    bool SkippedReference() {
        if (token_.kind != Token::Open) return false;
        Advance();
        SkipBody();
        return true;
    }

    // Skips to the Close of the object whose Open has been read, and past it.
    void SkipBody() {
        // Counts braces from 1, so nested objects are skipped whole; the loop stops after
        // advancing past the matching Close.
        int level = 1;
        while (level > 0) {
            if (token_.kind == Token::End) {
                problem_ = "the file ends inside an object";
                return;
            }
            if (token_.kind == Token::Open) ++level;
            if (token_.kind == Token::Close) --level;
            Advance();
        }
    }

    // Keeps an earlier problem rather than overwriting it.
    bool Number(double* out) {
        if (token_.kind != Token::Number) {
            if (problem_.empty()) problem_ = "a number is missing";
            return false;
        }
        *out = token_.number;
        Advance();
        return true;
    }
    bool Count(size_t* out, size_t most) {
        double value = 0;
        if (!Number(&value)) return false;
        // !(value >= 0) also catches NaN; a value such as 2.7 passes and is truncated to 2 by the
        // cast.
        if (!(value >= 0) || value > static_cast<double>(most)) {
            problem_ = "a count out of range";
            return false;
        }
        *out = static_cast<size_t>(value);
        return true;
    }

    void Frame(const Matrix& parent, unsigned depth) {
        // local starts as the identity and applies only to objects read after the
        // FrameTransformMatrix in this frame.
        Matrix local = Identity();
        while (problem_.empty() && token_.kind != Token::Close) {
            if (token_.kind == Token::End) {
                problem_ = "the file ends inside a frame";
                return;
            }
            if (SkippedReference()) continue;
            if (token_.kind != Token::Name) {
                Advance();
                continue;
            }
            if (token_.name == "FrameTransformMatrix") {
                Advance();
                if (token_.kind == Token::Name) Advance();
                if (token_.kind != Token::Open) continue;
                Advance();
                for (double& v : local) {
                    if (!Number(&v)) return;
                }
                // Consumes anything after the 16 numbers, and the matrix's Close.
                SkipBody();
            } else {
                // Child frames and meshes get local × parent, so a point moves by this frame's
                // matrix and then by the enclosing ones. Example: local translating by (1,0,0)
                // inside a parent translating by (0,2,0) puts the origin at (1,2,0).
                Object(Multiply(local, parent), depth + 1);
            }
        }
        Advance();  // the frame's Close
    }

    void Mesh(const Matrix& global, unsigned depth) {
        (void)depth;
        size_t vertexCount = 0, faceCount = 0;
        // Vertex counts are capped at four per allowed triangle.
        if (!Count(&vertexCount, kMaxMeshTriangles * 4)) return;
        // Lists grow as their numbers are read: a count far past what the file holds fails
        // where the numbers end, without reserving for it first.
        std::vector<std::array<float, 3>> positions;
        for (size_t i = 0; i < vertexCount; ++i) {
            double x = 0, y = 0, z = 0;
            if (!Number(&x) || !Number(&y) || !Number(&z)) return;
            // Row-vector transform, with the translation in elements 12 to 14. Example: under a
            // pure translation by (5,0,0), the point (1,2,3) becomes (6,2,3).
            positions.push_back(
                {static_cast<float>(x * global[0] + y * global[4] + z * global[8] + global[12]),
                 static_cast<float>(x * global[1] + y * global[5] + z * global[9] + global[13]),
                 static_cast<float>(x * global[2] + y * global[6] + z * global[10] + global[14])});
        }
        if (!Count(&faceCount, kMaxMeshTriangles)) return;
        std::vector<std::vector<uint32_t>> faces;
        size_t corners = 0;
        for (size_t f = 0; f < faceCount; ++f) {
            auto& face = faces.emplace_back();
            size_t n = 0;
            if (!Count(&n, 64)) return;
            corners += n;
            // The running total of corners over all faces is capped at three per allowed triangle.
            if (corners > kMaxMeshTriangles * 3) {
                problem_ = "too many triangles";
                return;
            }
            face.resize(n);
            for (auto& index : face) {
                double value = 0;
                if (!Number(&value)) return;
                // Indices are checked against this mesh's own vertex count; NaN fails the first
                // test.
                if (!(value >= 0) || value >= static_cast<double>(vertexCount)) {
                    problem_ = "a face names a vertex the mesh does not have";
                    return;
                }
                index = static_cast<uint32_t>(value);
            }
        }
        std::vector<std::array<float, 2>> uvs;
        std::vector<std::array<float, 3>> normals;
        std::vector<std::vector<uint32_t>> normalFaces;
        while (problem_.empty() && token_.kind != Token::Close) {
            if (token_.kind == Token::End) {
                problem_ = "the file ends inside a mesh";
                return;
            }
            if (SkippedReference()) continue;
            if (token_.kind != Token::Name) {
                Advance();
                continue;
            }
            const std::string type = token_.name;
            // Other objects inside a mesh, nested frames and meshes included, go through Object
            // with this mesh's transform.
            if (type != "MeshTextureCoords" && type != "MeshNormals") {
                Object(global, depth + 1);
                continue;
            }
            Advance();
            if (token_.kind == Token::Name) Advance();
            if (token_.kind != Token::Open) continue;
            Advance();
            size_t n = 0;
            if (!Count(&n, kMaxMeshTriangles * 4)) return;
            if (type == "MeshTextureCoords") {
                // A later list of the same kind replaces an earlier one.
                uvs.clear();
                for (size_t i = 0; i < n; ++i) {
                    double u = 0, v = 0;
                    if (!Number(&u) || !Number(&v)) return;
                    uvs.push_back({static_cast<float>(u), static_cast<float>(v)});
                }
            } else {
                normals.clear();
                for (size_t i = 0; i < n; ++i) {
                    double x = 0, y = 0, z = 0;
                    if (!Number(&x) || !Number(&y) || !Number(&z)) return;
                    normals.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
                }
                size_t m = 0;
                if (!Count(&m, kMaxMeshTriangles)) return;
                normalFaces.clear();
                for (size_t f = 0; f < m; ++f) {
                    auto& face = normalFaces.emplace_back();
                    size_t k = 0;
                    if (!Count(&k, 64)) return;
                    face.resize(k);
                    for (auto& index : face) {
                        double value = 0;
                        if (!Number(&value)) return;
                        // A normal index out of range falls back to normal 0 instead of refusing
                        // the mesh.
                        index = value >= 0 && value < static_cast<double>(n) ? static_cast<uint32_t>(value) : 0;
                    }
                }
            }
            // Steps over any trailing data and the sub-object's Close.
            SkipBody();
        }
        Advance();  // the mesh's Close
        // A mesh with a problem adds nothing to out_.
        if (!problem_.empty()) return;
        Add(positions, faces, uvs, normals, normalFaces);
    }

    // Each corner a vertex of position, texture pair and file normal; identical ones joined.
    void Add(const std::vector<std::array<float, 3>>& positions,
             const std::vector<std::vector<uint32_t>>& faces,
             const std::vector<std::array<float, 2>>& uvs,
             const std::vector<std::array<float, 3>>& normals,
             const std::vector<std::vector<uint32_t>>& normalFaces) {
        using Key = std::array<float, 8>;
        // Keys compare all eight floats by value, so corners join only when position, texture pair
        // and file normal are all equal. A new key gets the next vertex number, which keeps
        // vertices in order of first use.
        std::map<Key, uint32_t> joined;
        std::vector<uint32_t> corner;
        for (size_t f = 0; f < faces.size(); ++f) {
            const auto& face = faces[f];
            if (face.size() < 3) continue;  // points and lines drawn by no layer
            corner.clear();
            for (size_t k = 0; k < face.size(); ++k) {
                const uint32_t i = face[k];
                Key key{};
                std::copy(positions[i].begin(), positions[i].end(), key.begin());
                // Texture pairs are indexed by position index; normals by the corner's entry in
                // the matching MeshNormals face. Anything missing stays 0 in the key.
                if (i < uvs.size()) key[3] = uvs[i][0], key[4] = uvs[i][1];
                if (f < normalFaces.size() && k < normalFaces[f].size() &&
                    normalFaces[f][k] < normals.size()) {
                    const auto& n = normals[normalFaces[f][k]];
                    key[5] = n[0], key[6] = n[1], key[7] = n[2];
                }
                auto [it, fresh] = joined.try_emplace(key, static_cast<uint32_t>(out_.vertices.size()));
                if (fresh) {
                    // Refused before a vertex numbered 65535 is added, so every index fits in
                    // uint16_t.
                    if (out_.vertices.size() >= kMaxMeshVertices) {
                        problem_ = "more than 65535 vertices";
                        return;
                    }
                    // The file normal only decides which corners join; ComputeNormals later sets
                    // every vertex normal from the faces.
                    MeshVertex v;
                    v.x = key[0], v.y = key[1], v.z = key[2];
                    v.u = key[3], v.v = key[4];
                    out_.vertices.push_back(v);
                }
                corner.push_back(it->second);
            }
            // Fan split: corners c0..c3 of a quad give triangles (c0,c1,c2) and (c0,c2,c3); a face
            // of n corners gives n - 2 triangles.
            for (size_t k = 1; k + 1 < corner.size(); ++k) {
                if (out_.indices.size() / 3 >= kMaxMeshTriangles) {
                    problem_ = "too many triangles";
                    return;
                }
                for (uint32_t index : {corner[0], corner[k], corner[k + 1]}) {
                    out_.indices.push_back(static_cast<uint16_t>(index));
                }
            }
        }
    }

    Tokens tokens_;
    Token token_;
};

// Vertex normals: the sum of the normals of the faces around each vertex, weighted by their
// area, normalised (left-handed: clockwise faces seen from the front face the viewer).
void ComputeNormals(MeshData& mesh) {
    for (auto& v : mesh.vertices) v.nx = v.ny = v.nz = 0;
    // The cross product (b - a) × (c - a) is as long as twice the triangle's area, so summing it
    // unnormalised weights by area. Example: a=(0,0,0), b=(1,0,0), c=(0,1,0) gives (0,0,1).
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        MeshVertex& a = mesh.vertices[mesh.indices[i]];
        MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const float wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
        const float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        for (MeshVertex* v : {&a, &b, &c}) v->nx += nx, v->ny += ny, v->nz += nz;
    }
    for (auto& v : mesh.vertices) {
        const float length = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
        // A vertex with no triangle, or only zero-area ones, keeps a zero normal.
        if (length > 0) v.nx /= length, v.ny /= length, v.nz /= length;
    }
}

// The centre is the plain mean. n is not 0 here, because FinishMesh calls this only for a mesh
// with indices, and both loaders add indices only for vertices already pushed. Example: (0,0,0)
// and (2,0,0) give centre (1,0,0) and radius 1.
void ComputeBounds(MeshData& mesh) {
    double sx = 0, sy = 0, sz = 0;
    for (const auto& v : mesh.vertices) sx += v.x, sy += v.y, sz += v.z;
    const double n = static_cast<double>(mesh.vertices.size());
    mesh.centre = {static_cast<float>(sx / n), static_cast<float>(sy / n), static_cast<float>(sz / n)};
    float radius = 0;
    for (const auto& v : mesh.vertices) {
        const float dx = v.x - mesh.centre.x, dy = v.y - mesh.centre.y, dz = v.z - mesh.centre.z;
        radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    mesh.radius = radius;
}

// Normals are not checked, since they are computed afterwards from these values.
bool AllFinite(const MeshData& mesh) {
    for (const auto& v : mesh.vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            !std::isfinite(v.u) || !std::isfinite(v.v)) {
            return false;
        }
    }
    return true;
}

// Shared by both encodings; only the token source differs.
template <class Tokens>
std::optional<MeshData> Read(Tokens tokens, std::string* error) {
    Parser<Tokens> parser(std::move(tokens));
    if (!parser.Parse()) {
        SetError(error, "mesh does not parse: " + parser.problem_);
        return std::nullopt;
    }
    return FinishMesh(std::move(parser.out_), error);
}

}  // namespace

// 16 bytes is the header length, and both tokenizers start reading right after it.
bool MeshFileSizeAllowed(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.size() < 16) {
        SetError(error, "not a mesh file: too short");
        return false;
    }
    if (bytes.size() > kMaxMeshFileBytes) {
        SetError(error, "mesh file too large");
        return false;
    }
    return true;
}

// Shared with the assimp loader. The order matters: a mesh without triangles or with non-finite
// positions or texture pairs is refused before normals and then centre and radius are filled, so
// ComputeBounds never divides by zero.
std::optional<MeshData> FinishMesh(MeshData mesh, std::string* error) {
    if (mesh.indices.empty()) {
        SetError(error, "mesh has no triangles");
        return std::nullopt;
    }
    if (!AllFinite(mesh)) {
        SetError(error, "mesh has coordinates that are not numbers");
        return std::nullopt;
    }
    ComputeNormals(mesh);
    ComputeBounds(mesh);
    return mesh;
}

std::optional<MeshData> ReadXMeshWithoutAssimp(std::span<const uint8_t> bytes, std::string* error) {
    if (!MeshFileSizeAllowed(bytes, error)) return std::nullopt;
    // "xof 0303txt 0032": magic, version, encoding, float size.
    const std::string header(reinterpret_cast<const char*>(bytes.data()), 16);
    if (header.compare(0, 4, "xof ") != 0) {
        SetError(error, "not a mesh file: no xof header");
        return std::nullopt;
    }
    // Bytes 8 to 11 name the encoding and 12 to 15 the float size. "0064" picks doubles for binary
    // float lists, and any other value picks 4-byte floats; the text encoding ignores the float
    // size.
    const std::string encoding = header.substr(8, 4);
    const bool doubles = header.compare(12, 4, "0064") == 0;
    if (encoding == "txt ") return Read(TextTokens(bytes), error);
    if (encoding == "bin ") return Read(BinaryTokens(bytes, doubles), error);
    // The compressed encodings, and any unknown one, end here.
    SetError(error, "mesh encoding '" + encoding + "' is not read by this build (compressed .x)");
    return std::nullopt;
}

#ifndef LUMETRA_HAVE_ASSIMP
// Built without LUMETRA_HAVE_ASSIMP, this reader serves as the public loader; otherwise LoadXMesh
// comes from the assimp version.
std::optional<MeshData> LoadXMesh(std::span<const uint8_t> bytes, std::string* error) {
    return ReadXMeshWithoutAssimp(bytes, error);
}
#endif

}  // namespace lumetra
