// The LP description and the printers: exact text on standard output.
#include "stdout_capture.h"
#include "tavolib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using capture::printed;

TEST(GeneratorsPrinters, LpFileText)
{
    // The head's node is printed on the left of the inequality and the tail's on the right: arc 0
    // to 1 gives x1-y1 on the left and x0-y0 on the right.
    const int one_arc[] = {0, 1};
    const double one_weight[] = {2.5};
    EXPECT_EQ(printed([&] { Generate_lp_file(1, one_arc, one_weight); }),
              "PROBLEM DESCRIPTION\n"
              "t-z;\n"
              "2.500000 +x1-y1< z-t + x0-y0;\n");

    // The second arc is a loop on node 1, so the same node stands on both sides.
    const int arcs[] = {2, 0, 1, 1};
    const double weights[] = {-3, 0.125};
    EXPECT_EQ(printed([&] { Generate_lp_file(2, arcs, weights); }),
              "PROBLEM DESCRIPTION\n"
              "t-z;\n"
              "-3.000000 +x0-y0< z-t + x2-y2;\n"
              "0.125000 +x1-y1< z-t + x1-y1;\n");
    // A count of 0 still prints the two header lines, unlike a null array, which prints nothing at
    // all.
    EXPECT_EQ(printed([&] { Generate_lp_file(0, arcs, weights); }), "PROBLEM DESCRIPTION\nt-z;\n");
}

TEST(GeneratorsPrinters, VectorLabelIsPrintedLiterally)
{
    // Were the label ever used as a format string, %s and %n would look for arguments that do not
    // exist.
    const double v[] = {1.5, -2};
    EXPECT_EQ(printed([&] { Display_Vector_String(2, v, "100% of %s%n x"); }),
              "100% of %s%n x(0)= 1.5\n"
              "100% of %s%n x(1)= -2\n");
    // A null label counts as an empty one, while a null vector stops the printing.
    EXPECT_EQ(printed([&] { Display_Vector_String(1, v, nullptr); }), "(0)= 1.5\n");
    EXPECT_EQ(printed([&] { Display_Vector_String(0, v, "v"); }), "");
}

TEST(GeneratorsPrinters, PolicyAndMinMaxFunction)
{
    const int pi[] = {2, 0, 1};
    EXPECT_EQ(printed([&] { Display_Max_Policy(pi, 3); }), "pi(0)=2\npi(1)=0\npi(2)=1\n");

    const int ij[] = {0, 1, 1, 0};
    const double A[] = {1, 0.5};
    const int group[] = {0, 1};
    EXPECT_EQ(printed([&] { Display_Min_Max_Function(2, ij, A, group); }),
              "DISPLAYING THE MINMAX FUNCTION\n"
              "A[0,1]=1 Policy=0\n"
              "A[1,0]=0.5 Policy=1\n"
              "DONE\n");
    EXPECT_EQ(printed([&] { Display_Min_Max_Function(0, ij, A, group); }),
              "DISPLAYING THE MINMAX FUNCTION\nDONE\n");
}

// NULL arrays print nothing, as for the policy and vector printers, even
// with a count that would otherwise walk them.
TEST(GeneratorsPrinters, NullArraysPrintNothing)
{
    const int ij[] = {0, 1};
    const double A[] = {1};
    const int group[] = {0};
    // The counts are positive, so an empty output shows that the null check comes before the
    // header is printed and not only before the loop. In the two printers with several arrays,
    // each one is null in turn while the others are valid.
    const std::function<void()> calls[] = {
        [] { Generate_lp_file(1, nullptr, nullptr); },
        [&] { Generate_lp_file(1, ij, nullptr); },
        [&] { Generate_lp_file(1, nullptr, A); },
        [] { Display_Max_Policy(nullptr, 3); },
        [] { Display_Vector_String(2, nullptr, "v"); },
        [&] { Display_Min_Max_Function(1, nullptr, A, group); },
        [&] { Display_Min_Max_Function(1, ij, nullptr, group); },
        [&] { Display_Min_Max_Function(1, ij, A, nullptr); },
    };
    for (size_t k = 0; k < sizeof calls / sizeof calls[0]; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(printed(calls[k]), "");
    }
}

} // namespace
