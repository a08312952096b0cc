/*
 * Stores nonzero keys in a linearly probed table whose size is a power of two, and key 0 as a
 * flag. Insert and Contains walk from the slot that Slot picks until they meet the key or an empty
 * slot, so the table must never fill up.
 */
#include "playroom/rules/RecordedKeySet.h"

#include <algorithm>
#include <bit>

namespace Korvo::Game {

namespace {

uint64_t Mix(uint64_t k) {
    // A 64-bit finaliser: node ids and checkpoint counts are small and dense, so spread them.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

} // namespace

// For 100 keys, 202 rounds up to 256 slots. The power of two is what lets Slot mask instead of
// divide.
void RecordedKeySet::Reserve(size_t count) {
    // At most half full.
    const size_t wanted = std::bit_ceil(count * 2 + 2);
    if (wanted > _slots.size()) Grow(wanted);
}

size_t RecordedKeySet::Slot(uint64_t key) const {
    return static_cast<size_t>(Mix(key)) & (_slots.size() - 1);
}

void RecordedKeySet::Grow(size_t slots) {
    std::vector<uint64_t> old;
    old.swap(_slots);
    _slots.assign(slots, 0);
    // Masks change with the size, so each key is placed anew; the old keys are distinct and need
    // no comparison.
    for (uint64_t key : old) {
        if (key == 0) continue;
        size_t i = Slot(key);
        while (_slots[i] != 0)
            i = (i + 1) & (_slots.size() - 1);
        _slots[i] = key;
    }
}

bool RecordedKeySet::Insert(uint64_t key) {
    if (key == 0) {
        if (_hasZero) return false;
        _hasZero = true;
        ++_size;
        return true;
    }
    // With 64 slots the 33rd key doubles the table, since 66 exceeds 64.
    if (_slots.empty() || (_size + 1) * 2 > _slots.size()) Grow(_slots.empty() ? 64 : _slots.size() * 2);
    size_t i = Slot(key);
    while (_slots[i] != 0) {
        if (_slots[i] == key) return false;
        i = (i + 1) & (_slots.size() - 1);
    }
    _slots[i] = key;
    ++_size;
    return true;
}

bool RecordedKeySet::Contains(uint64_t key) const {
    if (key == 0) return _hasZero;
    if (_slots.empty()) return false;
    size_t i = Slot(key);
    while (_slots[i] != 0) {
        if (_slots[i] == key) return true;
        i = (i + 1) & (_slots.size() - 1);
    }
    return false;
}

void RecordedKeySet::Clear() {
    // The slots stay allocated, so a reservation outlives the clearing.
    std::fill(_slots.begin(), _slots.end(), 0);
    _size = 0;
    _hasZero = false;
}

} // namespace Korvo::Game
