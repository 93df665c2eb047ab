/*
 * Turns Bullet collision trees into checked files and back. For saving, Of lays a built tree out
 * in an aligned buffer and Save writes it behind a header under the key from MeshTreeKey. For
 * loading, Load checks the header, size, checksum and bounds, then Open turns the same buffer into
 * a live tree and checks its nodes. Opening changes the bytes, so a tree must be saved before it
 * is opened. Failures give null, false or no file, so the caller can go on without a stored tree.
 */
#include "engine/physics/MeshTreeStore.h"

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <limits>
#include <new>
#include <string>

namespace engine::physics_detail {
namespace {

// Bumped whenever the file or the key changes meaning, so old files are simply not found.
constexpr std::uint32_t kFormat = 1;
constexpr char kMagic[8] = {'O', 'M', 'N', 'T', 'R', 'E', 'E', '\n'};
constexpr std::size_t kAlignment = 16;  // Bullet's stored trees must start on 16 bytes

// Written to the file as raw memory, so changing a member or its order changes the format and
// calls for a new kFormat.
struct Header {
  char magic[8];
  std::uint32_t format;
  std::uint32_t reserved;
  std::uint64_t key;
  std::uint64_t payloadSize;
  std::uint64_t checksum;  // of the payload
  float meshLow[4];
  float meshHigh[4];
};

// A 64-bit hash of bytes, eight at a time: a multiply-rotate per word and a final mix.
class Hash {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      Word(word);
      p += 8;
      size -= 8;
    }
    if (size > 0) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, size);
      // The count of leftover bytes goes into the top byte, which at most seven bytes leave free.
      // Three bytes left over add 3 << 56, so a short tail differs from the same tail followed by
      // zero bytes.
      Word(word ^ (static_cast<std::uint64_t>(size) << 56));
    }
  }
  void Add(std::uint64_t value) { Word(value); }
  std::uint64_t Value() const {
    std::uint64_t h = state_ ^ count_;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
  }

 private:
  void Word(std::uint64_t word) {
    state_ ^= word * 0x9E3779B97F4A7C15ull;
    // Multiplying carries changes only towards higher bits; the rotation brings them back down for
    // the next word.
    state_ = ((state_ << 31) | (state_ >> 33)) * 0xC2B2AE3D27D4EB4Full;
    ++count_;
  }
  std::uint64_t state_ = 0x243F6A8885A308D3ull;
  std::uint64_t count_ = 0;
};

std::uint64_t Checksum(const std::uint8_t* bytes, std::size_t size) {
  Hash hash;
  hash.Add(bytes, size);
  return hash.Value();
}

// Whether `count` elements from `first` lie within [begin, end). The room is divided by the
// element size, rather than the count multiplied, so that a huge count cannot overflow the test.
template <class T>
bool Inside(const T* first, int count, const std::uint8_t* begin, const std::uint8_t* end) {
  if (count < 0) return false;
  if (count == 0) return true;
  const auto* low = reinterpret_cast<const std::uint8_t*>(first);
  return low >= begin && low <= end && static_cast<std::size_t>(end - low) / sizeof(T) >= static_cast<std::size_t>(count);
}

}  // namespace

// Memory from the aligned new must go back through the delete of the same alignment.
void StoredMeshTree::Free::operator()(std::uint8_t* p) const { ::operator delete[](p, std::align_val_t(kAlignment)); }

StoredMeshTree::StoredMeshTree(std::size_t size)
    : buffer_(static_cast<std::uint8_t*>(::operator new[](std::max<std::size_t>(size, 1), std::align_val_t(kAlignment)))),
      size_(size) {}

StoredMeshTree::~StoredMeshTree() {
  // The tree was constructed inside buffer_, so only its destructor is run; the memory goes with
  // buffer_ afterwards.
  if (tree_) tree_->~btQuantizedBvh();
}

std::unique_ptr<StoredMeshTree> StoredMeshTree::WithSize(std::size_t size) {
  return std::unique_ptr<StoredMeshTree>(new StoredMeshTree(size));
}

// The result is left unopened, which is the form Save accepts.
std::unique_ptr<StoredMeshTree> StoredMeshTree::Of(const btOptimizedBvh& tree, const btVector3& meshLow,
                                                   const btVector3& meshHigh) {
  const std::size_t size = tree.calculateSerializeBufferSize();
  auto stored = WithSize(size);
  stored->meshLow = meshLow;
  stored->meshHigh = meshHigh;
  std::memset(stored->bytes(), 0, size);  // the layout's padding, so equal trees store equal bytes
  if (!tree.serializeInPlace(stored->bytes(), static_cast<unsigned>(size), false)) return nullptr;
  return stored;
}

bool StoredMeshTree::Open(int triangleCount) {
  // A second opening would read bytes the first one has already changed, and a buffer smaller than
  // the tree object cannot hold one.
  if (tree_ || size_ < sizeof(btQuantizedBvh)) return false;
  btQuantizedBvh* tree = btQuantizedBvh::deSerializeInPlace(buffer_.get(), static_cast<unsigned>(size_), false);
  if (!tree) return false;
  // From here the tree is only read where checked: its arrays must lie in the buffer.
  const std::uint8_t* begin = buffer_.get();
  const std::uint8_t* end = begin + size_;
  bool sound = tree->isQuantized();
  QuantizedNodeArray& nodes = tree->getQuantizedNodeArray();
  BvhSubtreeInfoArray& subtrees = tree->getSubtreeInfoArray();
  const int nodeCount = nodes.size();
  sound = sound && nodeCount > 0 && Inside(&nodes[0], nodeCount, begin, end);
  sound = sound && (subtrees.size() == 0 || Inside(&subtrees[0], subtrees.size(), begin, end));
  for (int k = 0; sound && k < nodeCount; ++k) {
    const btQuantizedBvhNode& node = nodes[k];
    if (node.isLeafNode()) {
      // The tree covers a single mesh part, so a leaf naming another part, or a triangle past the
      // mesh's end, would send Bullet to data that is not there.
      sound = node.getPartId() == 0 && node.getTriangleIndex() < triangleCount;
    } else {
      const int escape = node.getEscapeIndex();
      // A query that misses this node skips ahead by `escape` nodes, so the skip must go forward
      // and end at most one past the last node. With 10 nodes, node 7 may skip 1 to 3.
      sound = escape >= 1 && escape <= nodeCount - k;
    }
  }
  for (int k = 0; sound && k < subtrees.size(); ++k) {
    const btBvhSubtreeInfo& subtree = subtrees[k];
    sound = subtree.m_rootNodeIndex >= 0 && subtree.m_subtreeSize >= 1 &&
            subtree.m_rootNodeIndex < nodeCount && subtree.m_subtreeSize <= nodeCount - subtree.m_rootNodeIndex;
  }
  if (!sound) {
    // tree_ is still null here, so the destructor will not destroy this tree a second time.
    tree->~btQuantizedBvh();
    return false;
  }
  tree_ = tree;
  return true;
}

std::uint64_t MeshTreeKey(const std::vector<btVector3>& vertices, const std::vector<int>& indices) {
  Hash hash;
  hash.Add(kFormat);
  hash.Add(static_cast<std::uint64_t>(BT_BULLET_VERSION));
  // Each size has its own bit range in one word, so a build with another pointer width or node
  // layout gets another key.
  hash.Add(sizeof(void*) | sizeof(btQuantizedBvh) << 8 | sizeof(btQuantizedBvhNode) << 24 | sizeof(btBvhSubtreeInfo) << 40);
  // Hashing the counts as well keeps the end of the vertices distinct from the start of the
  // indices.
  hash.Add(vertices.size());
  // Only x, y and z count; the fourth float is no part of the position and could make equal meshes
  // differ.
  for (const btVector3& v : vertices) hash.Add(v.m_floats, 3 * sizeof(float));
  hash.Add(indices.size());
  hash.Add(indices.data(), indices.size() * sizeof(int));
  return hash.Value();
}

std::filesystem::path MeshTreeStore::FileOf(std::uint64_t key) const {
  char name[32];
  // Sixteen hex digits with leading zeros: key 0x2a gives 000000000000002a.tree.
  std::snprintf(name, sizeof name, "%016llx.tree", static_cast<unsigned long long>(key));
  return folder_ / name;
}

std::unique_ptr<StoredMeshTree> MeshTreeStore::Load(std::uint64_t key, int triangleCount) const {
  std::ifstream in(FileOf(key), std::ios::binary);
  if (!in) return nullptr;
  Header header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return nullptr;
  // Tested before the buffer is allocated, so a damaged length cannot ask for more than 2 GiB or
  // for less than a tree object needs.
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.format != kFormat || header.key != key ||
      header.payloadSize < sizeof(btQuantizedBvh) ||
      header.payloadSize > (std::uint64_t{1} << 31)) {
    return nullptr;
  }
  auto stored = StoredMeshTree::WithSize(static_cast<std::size_t>(header.payloadSize));
  if (!in.read(reinterpret_cast<char*>(stored->bytes()), static_cast<std::streamsize>(stored->size()))) return nullptr;
  if (in.peek() != std::ifstream::traits_type::eof()) return nullptr;  // longer than it says
  // This has to come before Open, which changes the bytes the checksum was taken over.
  if (Checksum(stored->bytes(), stored->size()) != header.checksum) return nullptr;
  for (int k = 0; k < 3; ++k) {
    // A NaN would slip through the low > high comparison, so finiteness is tested separately.
    if (!std::isfinite(header.meshLow[k]) || !std::isfinite(header.meshHigh[k]) || header.meshLow[k] > header.meshHigh[k]) {
      return nullptr;
    }
  }
  stored->meshLow = btVector3(header.meshLow[0], header.meshLow[1], header.meshLow[2]);
  stored->meshHigh = btVector3(header.meshHigh[0], header.meshHigh[1], header.meshHigh[2]);
  if (!stored->Open(triangleCount)) return nullptr;
  return stored;
}

void MeshTreeStore::Save(std::uint64_t key, const StoredMeshTree& tree) const {
  if (tree.tree()) return;  // an opened tree is no longer in its stored form
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return;
  const std::filesystem::path file = FileOf(key);
  std::filesystem::path part = file;
  // The process id keeps two processes saving the same key from writing into one temporary file.
  part += "." + std::to_string(::getpid()) + ".part";
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.format = kFormat;
  header.key = key;
  header.payloadSize = tree.size();
  header.checksum = Checksum(tree.bytes(), tree.size());
  for (int k = 0; k < 3; ++k) {
    header.meshLow[k] = tree.meshLow[k];
    header.meshHigh[k] = tree.meshHigh[k];
  }
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(tree.bytes()), static_cast<std::streamsize>(tree.size()));
    // Closing flushes what is still buffered, so a full disk may show only now; the stream is
    // tested after it.
    out.close();
    if (!out) {
      std::filesystem::remove(part, error);
      return;
    }
  }
  std::filesystem::rename(part, file, error);
  if (error) {
    std::filesystem::remove(part, error);
    return;
  }
  Trim();
}

void MeshTreeStore::Trim() const {
  std::error_code error;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    if (entry.path().extension() != ".tree") continue;
    files.emplace_back(entry.last_write_time(error), entry.path());
  }
  if (files.size() <= static_cast<std::size_t>(kMostFiles)) return;
  // Pairs sort by write time first, so the oldest files lead and the path only settles ties.
  std::sort(files.begin(), files.end());
  // With 40 files, k runs from 0 to 7 and the eight oldest go, leaving 32.
  for (std::size_t k = 0; k + kMostFiles < files.size(); ++k) std::filesystem::remove(files[k].second, error);
}

}  // namespace engine::physics_detail
