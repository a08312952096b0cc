#pragma once
// A set of 64-bit keys with open addressing, for the bookkeeper's "booked already?" questions.
// Reserve() sizes it for a whole play up front, so booking a judgement in the middle of a song
// never allocates; it still grows (doubling) if more keys arrive than were reserved.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korvo::Game {

class RecordedKeySet {
public:
    // Room for `count` keys without growing.
    void Reserve(size_t count);
    // True when the key was not in the set (and is now).
    bool Insert(uint64_t key);
    bool Contains(uint64_t key) const;
    size_t Size() const { return _size; }
    void Clear();

private:
    size_t Slot(uint64_t key) const;
    void Grow(size_t slots);

    // Slot value 0 is "empty"; the key 0 is kept apart so every key value can be stored.
    std::vector<uint64_t> _slots;
    size_t _size = 0;
    bool _hasZero = false;
};

} // namespace Korvo::Game
