import QtQuick
import QtQuick.Controls

// Nothing but a window: the reference the start-up benchmark measures the program's first frame against.
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
}
