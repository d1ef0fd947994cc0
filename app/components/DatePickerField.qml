import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Marqen.App

// A date field: a button showing the day, opening a month grid to pick another within the limits. `value` is a
// date and time; a picked day keeps its time of day and arrives through `picked`, the owner stores it.
Button {
    id: root

    property date value
    // Accessible name and the dialog's title.
    property string label
    // The limits, as ISO dates.
    property string minimumDate: "2020-01-01"
    property string maximumDate: "2100-01-01"

    signal picked(date value)

    readonly property alias model: grid

    implicitHeight: 48
    leftPadding: 14
    rightPadding: 14
    focusPolicy: Qt.StrongFocus
    text: grid.valueText
    Accessible.role: Accessible.Button
    Accessible.name: label !== "" ? label + ": " + grid.valueText : grid.valueText

    DatePickerModel {
        id: grid

        value: root.value
        arabic: LocaleService.isArabic
        minimumText: root.minimumDate
        maximumText: root.maximumDate
        onPicked: value => {
            root.picked(value);
            dialog.close();
        }
    }

    contentItem: RowLayout {
        spacing: 8

        AppIcon {
            name: "calendar_month"
            size: 20
            color: root.enabled ? AppTheme.current.primaryText : AppTheme.current.mutedText
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: grid.valueText
            color: root.enabled ? AppTheme.current.text : AppTheme.current.mutedText
            font.pixelSize: 15
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        radius: 8
        color: AppTheme.current.inputFill
        border.width: root.visualFocus ? 1.5 : 1
        border.color: root.visualFocus ? AppTheme.current.primary : AppTheme.current.outline
    }

    onClicked: open()
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()

    function open() {
        grid.showSelected();
        dialog.open();
    }

    AppDialog {
        id: dialog

        objectName: root.objectName + "Dialog"
        title: root.label
        padding: 16
        topPadding: 8
        onOpened: days.forceActiveFocus()
        onClosed: root.forceActiveFocus()

        ColumnLayout {
            anchors.fill: parent
            spacing: 8

            RowLayout {
                Layout.fillWidth: true

                DesignIconButton {
                    objectName: root.objectName + "Previous"
                    iconName: "chevron_right"
                    mirrorInRtl: true
                    toolTipText: grid.previousMonthText
                    enabled: grid.canGoPrevious
                    onClicked: grid.showPreviousMonth()
                }
                Label {
                    objectName: root.objectName + "Month"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: grid.monthTitle
                    color: AppTheme.current.text
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                DesignIconButton {
                    objectName: root.objectName + "Next"
                    iconName: "chevron_left"
                    mirrorInRtl: true
                    toolTipText: grid.nextMonthText
                    enabled: grid.canGoNext
                    onClicked: grid.showNextMonth()
                }
            }

            Grid {
                columns: 7
                spacing: 2

                Repeater {
                    model: grid.weekdayNames

                    Label {
                        required property string modelData

                        width: 40
                        height: 24
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        color: AppTheme.current.mutedText
                        font.pixelSize: 11
                    }
                }
            }

            Grid {
                id: days

                objectName: root.objectName + "Days"
                columns: 7
                spacing: 2
                focus: true
                Accessible.role: Accessible.Table
                Accessible.name: grid.monthTitle

                // Left and right follow the screen: in Arabic the next day is to the left.
                Keys.onPressed: event => {
                    const rtl = root.LayoutMirroring.enabled || Qt.application.layoutDirection === Qt.RightToLeft;
                    let move = -1;
                    switch (event.key) {
                    case Qt.Key_Left: move = rtl ? DatePickerModel.NextDay : DatePickerModel.PreviousDay; break;
                    case Qt.Key_Right: move = rtl ? DatePickerModel.PreviousDay : DatePickerModel.NextDay; break;
                    case Qt.Key_Up: move = DatePickerModel.PreviousWeek; break;
                    case Qt.Key_Down: move = DatePickerModel.NextWeek; break;
                    case Qt.Key_PageUp: move = DatePickerModel.PreviousMonth; break;
                    case Qt.Key_PageDown: move = DatePickerModel.NextMonth; break;
                    case Qt.Key_Home: move = DatePickerModel.StartOfMonth; break;
                    case Qt.Key_End: move = DatePickerModel.EndOfMonth; break;
                    case Qt.Key_Return:
                    case Qt.Key_Enter:
                    case Qt.Key_Space:
                        grid.pickFocused();
                        event.accepted = true;
                        return;
                    default:
                        return;
                    }
                    grid.move(move);
                    event.accepted = true;
                }

                Repeater {
                    model: grid.days

                    // qmllint disable unqualified
                    AbstractButton {
                        id: cell

                        required property var modelData
                        required property int index

                        width: 40
                        height: 36
                        enabled: modelData.enabled
                        focusPolicy: Qt.NoFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        Accessible.selected: modelData.selected
                        onClicked: grid.pickCell(index)

                        contentItem: Label {
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: cell.modelData.day
                            font.pixelSize: 14
                            font.weight: cell.modelData.selected || cell.modelData.today ? Font.Bold : Font.Normal
                            color: cell.modelData.selected ? AppTheme.current.onPrimary
                                 : !cell.enabled ? AppTheme.current.outline
                                 : cell.modelData.inMonth ? AppTheme.current.text : AppTheme.current.mutedText
                        }
                        background: Rectangle {
                            radius: 18
                            color: cell.modelData.selected ? AppTheme.current.primary
                                 : cell.hovered ? AppTheme.current.inputFill : "transparent"
                            border.width: cell.modelData.focused && days.activeFocus ? 2
                                        : cell.modelData.today ? 1 : 0
                            border.color: cell.modelData.focused && days.activeFocus ? AppTheme.current.text
                                        : AppTheme.current.primary
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            DesignAction {
                Layout.alignment: Qt.AlignRight
                label: grid.closeText
                onClicked: dialog.close()
            }
        }
    }
}
