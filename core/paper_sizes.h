// Paper sizes in inches by paper code (1 Letter to 41 German legal fanfold).
#pragma once

struct PaperSize {
    double width;
    double height;
};

// The size of a paper code; nullptr for a code outside 1 to 41.
const PaperSize* FindPaperSize(int code);
