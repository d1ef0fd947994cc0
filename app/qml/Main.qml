import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    id: root

    required property string ledgerPath

    width: 1100
    height: 720
    visible: true
    title: "مارقن"
    font.family: "Cairo"

    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "مارقن"
            font.pixelSize: 24
            font.weight: Font.Bold
            color: "#00845B"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "محاسبة بسيطة وموثوقة"
            font.pixelSize: 16
            color: "#101326"
        }
        Label {
            objectName: "ledgerPathLabel"
            Layout.alignment: Qt.AlignHCenter
            text: "دفتر الحسابات: " + root.ledgerPath
            font.pixelSize: 12
            color: "#59698D"
        }
    }
}
