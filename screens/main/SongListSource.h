#pragma once
// The data source of a song list (the main list, the result screen): the list's questions go to
// the screen's delegate operations, which lay the rows out with SongListRows.
#include <cstddef>

#include "platform/engine/ListDataSource.h"

namespace Quorlin::Platform {
class Node;
}

namespace Korvo::Game {

class SongListSource : public Quorlin::Platform::ListDataSource {
public:
    virtual int GetNumberOfCells() const = 0;
    virtual float GetCellViewSize(size_t dataIndex) const = 0;
    virtual void GetCellView(Quorlin::Platform::Node* view, size_t dataIndex) = 0;

    size_t NumberOfRows() const final { return static_cast<size_t>(GetNumberOfCells()); }
    float RowHeight(size_t row) const final { return GetCellViewSize(row); }
    void BindRow(Quorlin::Platform::Node* view, size_t row) final { GetCellView(view, row); }
};

} // namespace Korvo::Game
