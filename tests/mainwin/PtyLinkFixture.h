#pragma once
// A main window whose first tab is connected through its panel's Connect
// button to a bare pseudo-terminal (COM3 of the test's home folder), on
// which the test plays the device: the connect frame has been read off the
// wire already.
#include "LinkFixture.h"

#include "common/Hex.h"
#include "common/RawPty.h"

#include <string>

namespace qx::test {

class PtyLinkFixture : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        ASSERT_TRUE(pty.ok());
        open();
        choosePort(0, 3);
        clickConnect();
        ASSERT_EQ(wire(), "FA 05 00 00 00 00 00 00 05 F8");
    }
    // The next command frame the tab wrote ("" when none came in timeoutMs).
    std::string wire(int timeoutMs = 3000) { return hexText(pty.read(10, timeoutMs)).toStdString(); }

    RawPty pty{home.path(), 3};
};

} // namespace qx::test
