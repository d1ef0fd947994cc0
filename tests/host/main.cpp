#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

// No application object here: the embedder makes its own, as it does inside the host.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
