/*
 * Loads .x mesh bytes with assimp from memory, then flattens assimp's node tree into one MeshData.
 * Merger walks the nodes depth-first from the root with an identity matrix, composing each node's
 * transform with its parent's. For each mesh a node refers to, it appends the transformed vertices
 * and the triangles, offset by the vertices already gathered. The first refusal is kept in problem
 * and stops all further work; FinishMesh then checks the result and computes normals and bounds.
 */
#include "platform/render/XMesh.h"
#include "platform/render/XMeshReader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace lumetra {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// out gathers every mesh in walk order; an empty problem means nothing has been refused so far.
struct Merger {
    const aiScene& scene;
    MeshData out;
    std::string problem;

    // Appends every mesh of `node` and its children, placed by the frames that enclose it.
    void Node(const aiNode& node, const aiMatrix4x4& parent, unsigned depth) {
        if (!problem.empty()) return;
        // Bounds the recursion over child nodes.
        if (depth > 256) {
            problem = "frames nested too deeply";
            return;
        }
        const aiMatrix4x4 global = parent * node.mTransformation;
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            // Mesh numbers at or past scene.mNumMeshes are passed over rather than refused.
            if (node.mMeshes[i] < scene.mNumMeshes) Mesh(*scene.mMeshes[node.mMeshes[i]], global);
        }
        for (unsigned i = 0; i < node.mNumChildren; ++i) {
            if (node.mChildren[i]) Node(*node.mChildren[i], global, depth + 1);
        }
    }

    void Mesh(const aiMesh& mesh, const aiMatrix4x4& global) {
        if (!problem.empty()) return;
        const size_t base = out.vertices.size();
        // Checked per mesh before copying, so base plus any index stays at most 65534 and the
        // uint16_t cast below cannot wrap. Example: with 65,000 vertices gathered, a mesh of 600
        // is refused.
        if (base + mesh.mNumVertices > kMaxMeshVertices) {
            problem = "more than 65535 vertices";
            return;
        }
        const aiVector3D* uv = mesh.mTextureCoords[0];
        for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
            const aiVector3D p = global * mesh.mVertices[i];
            MeshVertex v;
            v.x = p.x, v.y = p.y, v.z = p.z;
            // Without a first texture channel, u and v stay 0.
            if (uv) v.u = uv[i].x, v.v = uv[i].y;
            out.vertices.push_back(v);
        }
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices != 3) continue;  // points and lines drawn by no layer
            // Counted in triangles, since indices hold three each.
            if (out.indices.size() / 3 >= kMaxMeshTriangles) {
                problem = "too many triangles";
                return;
            }
            for (unsigned k = 0; k < 3; ++k) {
                if (face.mIndices[k] >= mesh.mNumVertices) {
                    problem = "a face names a vertex the mesh does not have";
                    return;
                }
                out.indices.push_back(static_cast<uint16_t>(base + face.mIndices[k]));
            }
        }
    }
};

}  // namespace

std::optional<MeshData> LoadXMesh(std::span<const uint8_t> bytes, std::string* error) {
    if (!MeshFileSizeAllowed(bytes, error)) return std::nullopt;
    try {
        Assimp::Importer importer;
        // The importer turns .x files into right-handed space with counter-clockwise faces and
        // v counted from the bottom; converting back to left-handed gives the file's own
        // coordinates, winding and texture coordinates, which the layers' matrices expect.
        const unsigned flags =
            aiProcess_Triangulate | aiProcess_ConvertToLeftHanded | aiProcess_JoinIdenticalVertices;
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), flags, "x");
        if (!scene || !scene->mRootNode) {
            SetError(error, std::string("mesh does not parse: ") + importer.GetErrorString());
            return std::nullopt;
        }
        Merger merger{*scene, {}, {}};
        aiMatrix4x4 identity;
        // aiMatrix4x4's default constructor gives the identity, which starts the walk.
        merger.Node(*scene->mRootNode, identity, 0);
        if (!merger.problem.empty()) {
            SetError(error, "mesh refused: " + merger.problem);
            return std::nullopt;
        }
        return FinishMesh(std::move(merger.out), error);
    } catch (const std::exception& e) {
        SetError(error, std::string("mesh does not parse: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace lumetra
