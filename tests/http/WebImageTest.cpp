// Web images of the img tag from tests/http/http_server.py: pictures over HTTP and HTTPS, the log
// lines of those that fail, one download per address and one time budget per parse.
#include "HttpTestServer.h"

#include "service/html/HTMLImage.h"
#include "support/ServiceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

TEST(WebImage, PicturesFromTheServerAndTheFailuresLogged) {
    tvtest::TempRoot root;
    httptest::HttpTestServer server("127.0.0.51");
    HTMLImageMap images;
    const auto image = [&](const wchar_t* src) { return std::make_shared<HTMLImage>(&images, HTMLAttributes{{L"src", src}}, false); };

    const auto plain = image(L"http://127.0.0.51/pictures/quadrants.png");
    const auto secure = image(L"HTTPS://127.0.0.51/pictures/wide.png");
    const auto again = image(L"http://127.0.0.51/pictures/quadrants.png");
    ASSERT_TRUE(plain->GetPicture() && secure->GetPicture() && again->GetPicture());
    EXPECT_EQ(plain->GetPixelWidth(), 75);
    EXPECT_EQ(secure->GetPixelWidth(), 78);
    EXPECT_EQ(*again->GetPicture(), *plain->GetPicture());

    // Without a scheme the source is requested over HTTP as it stands.
    EXPECT_FALSE(image(L"127.0.0.51/pictures/none.png")->GetPicture());
    EXPECT_FALSE(image(L"http://127.0.0.51/missing")->GetPicture());
    EXPECT_FALSE(image(L"http://127.0.0.51/missing")->GetPicture());
    // Bytes that are no picture are left out quietly.
    EXPECT_FALSE(image(L"http://127.0.0.51/image.png")->GetPicture());

    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("Unable to load image 127.0.0.51/pictures/none.png, image ignored.",
                                                     "Unable to load image http://127.0.0.51/missing, image ignored.",
                                                     "Unable to load image http://127.0.0.51/missing, image ignored."));
    // Each address once.
    EXPECT_EQ(server.Requests(), "80 /pictures/quadrants.png\n443 /pictures/wide.png\n80 /pictures/none.png\n"
                                 "80 /missing\n80 /image.png\n");
}

TEST(WebImage, ASilentServerSpendsTheBudgetOfTheParse) {
    tvtest::TempRoot root;
    httptest::HttpTestServer server("127.0.0.52");
    HTMLImageMap images(std::chrono::seconds(2));
    for (const wchar_t* src : {L"http://127.0.0.52/silence", L"http://127.0.0.52/silence?again",
                               L"http://127.0.0.52/pictures/quadrants.png"}) {
        EXPECT_FALSE(HTMLImage(&images, {{L"src", src}}, false).GetPicture()) << ToNarrow(src);
    }
    EXPECT_THAT(servicetest::LogTexts(),
                ElementsAre("Unable to load image http://127.0.0.52/silence, image ignored.",
                            "Unable to load image http://127.0.0.52/silence?again, image ignored.",
                            "Unable to load image http://127.0.0.52/pictures/quadrants.png, image ignored."));
    // Only the first was asked for: the budget was spent waiting for it.
    EXPECT_EQ(server.Requests(), "80 /silence\n");
}

}  // namespace
