/*
 * Looks up a sheet's width and height in a fixed table indexed by paper code, so moving a row
 * changes the meaning of the codes.
 */
#include "core/paper_sizes.h"

#include <iterator>

namespace {

// Entry 0 holds nothing; the index is the paper code.
constexpr PaperSize PaperSizeTable[42] = {
    {0, 0},
    {8.5, 11},    {8.5, 11},    {11, 17},     {17, 11},     {8.5, 14},    {5.5, 8.5},   // 1-6
    {7.25, 10.5}, {11.7, 16.5}, {8.27, 11.7}, {8.27, 11.7}, {5.83, 8.27}, {9.84, 13.9}, // 7-12
    {7.17, 10.1}, {8.5, 13},    {8.46, 10.8}, {10, 14},     {11, 17},     {8.5, 11},    // 13-18
    {3.88, 8.88}, {4.13, 9.5},  {4.5, 10.3},  {4.75, 11},   {5, 11.5},    {17, 22},     // 19-24
    {22, 34},     {34, 44},     {4.33, 8.66}, {6.38, 9.02}, {12.8, 18},   {9.02, 12.8}, // 25-30
    {4.49, 6.38}, {4.49, 9.02}, {9.84, 13.9}, {6.93, 9.84}, {6.93, 4.92}, {4.33, 9.06}, // 31-36
    {3.88, 7.5},  {3.63, 6.5},  {14.9, 11},   {8.5, 12},    {8.5, 13},                  // 37-41
};

} // namespace

const PaperSize* FindPaperSize(int code)
{
    // Code 0 has a row only to keep the others aligned, and is refused. With 42 entries, 41 is the
    // last code accepted.
    if (code < 1 || code >= static_cast<int>(std::size(PaperSizeTable)))
        return nullptr;
    // Points into static storage: valid for the whole run, never to be freed.
    return &PaperSizeTable[code];
}
