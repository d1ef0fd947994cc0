import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

ApplicationWindow {
    id: root

    required property string ledgerPath

    width: 1100
    height: 720
    visible: true
    title: "مارقن"
    font.family: "Cairo"
    color: "white"

    LayoutMirroring.enabled: LocaleService.isArabic
    LayoutMirroring.childrenInherit: true

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: LocaleService.texts.app_name
            font.pixelSize: 24
            font.weight: Font.Bold
            color: "#00845B"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: LocaleService.texts.app_tagline
            font.pixelSize: 16
            color: "#101326"
        }
        Label {
            objectName: "ledgerPathLabel"
            Layout.alignment: Qt.AlignHCenter
            // The path reads left to right inside the Arabic sentence.
            text: "دفتر الحسابات: \u2066" + root.ledgerPath + "\u2069"
            font.pixelSize: 12
            color: "#59698D"
        }
    }
}
