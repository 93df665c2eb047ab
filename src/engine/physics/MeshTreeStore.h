#pragma once

// The collision trees of static triangle meshes, kept in files between runs. Building the
// tree of a track's road and walls is most of the physics world's start-up, and the same
// mesh always gives the same tree, so it is built once and read back after that. Internal to
// the physics facility; Bullet stays behind it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <LinearMath/btVector3.h>

class btOptimizedBvh;
class btQuantizedBvh;

namespace engine::physics_detail {

// A tree in the form a tree file holds (Bullet's own stored layout), and once opened, the
// tree living in that same buffer, alive as long as this is. The mesh shape using the tree
// must go first.
class StoredMeshTree {
 public:
  StoredMeshTree(const StoredMeshTree&) = delete;
  StoredMeshTree& operator=(const StoredMeshTree&) = delete;
  ~StoredMeshTree();

  // `tree` laid out for storing, with the bounds of its mesh as the mesh shape worked them
  // out (kept too, so that a shape on a stored tree need not walk the mesh for them again);
  // `tree` itself is left as it is.
  static std::unique_ptr<StoredMeshTree> Of(const btOptimizedBvh& tree, const btVector3& meshLow, const btVector3& meshHigh);
  // An empty buffer of `size` bytes for a file's payload.
  static std::unique_ptr<StoredMeshTree> WithSize(std::size_t size);

  std::uint8_t* bytes() { return buffer_.get(); }
  const std::uint8_t* bytes() const { return buffer_.get(); }
  std::size_t size() const { return size_; }

  // Turns the stored form into the tree in place. False (and no tree) when it is not a sound
  // tree of a mesh of `triangleCount` triangles: every node and subtree inside the tree,
  // every leaf one of the triangles. The bytes are no longer the stored form after this.
  bool Open(int triangleCount);
  // The opened tree as the mesh shape takes it. Bullet opens a stored tree as the base class
  // of the shape's tree type, which adds functions only, and hands it over as that type; so
  // do we.
  btOptimizedBvh* tree() const { return reinterpret_cast<btOptimizedBvh*>(tree_); }

  btVector3 meshLow{0, 0, 0}, meshHigh{0, 0, 0};

 private:
  struct Free {
    void operator()(std::uint8_t* p) const;
  };
  explicit StoredMeshTree(std::size_t size);

  std::unique_ptr<std::uint8_t[], Free> buffer_;
  std::size_t size_ = 0;
  btQuantizedBvh* tree_ = nullptr;
};

// Names a mesh's tree: the mesh (positions and triangles) and everything else the tree's
// bytes depend on (Bullet's version, its node layout, our file format).
std::uint64_t MeshTreeKey(const std::vector<btVector3>& vertices, const std::vector<int>& indices);

// The tree files of one folder, one per key. A file that is missing, unreadable, of another
// key or format, or damaged reads as nothing, and the caller builds the tree.
class MeshTreeStore {
 public:
  explicit MeshTreeStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The stored tree of `key`, opened for a mesh of `triangleCount` triangles.
  std::unique_ptr<StoredMeshTree> Load(std::uint64_t key, int triangleCount) const;
  // Writes a tree not yet opened. It goes to a file of its own first and is renamed into
  // place, so another race on the same machine never reads half a file; a folder that
  // cannot be written keeps nothing. The folder keeps the kMostFiles trees written last.
  void Save(std::uint64_t key, const StoredMeshTree& tree) const;

  std::filesystem::path FileOf(std::uint64_t key) const;

  static constexpr int kMostFiles = 32;

 private:
  void Trim() const;

  std::filesystem::path folder_;
};

}  // namespace engine::physics_detail
