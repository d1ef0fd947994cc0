import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Marqen.App

// Every block of the design kit on one page, in the current language and theme, as the screens use them.
Item {
    id: root

    readonly property bool arabic: LocaleService.isArabic
    readonly property bool narrow: DesignRules.narrowWindow(width)

    function t(ar: string, en: string): string {
        return root.arabic ? ar : en;
    }

    implicitHeight: page.implicitHeight
    // What the application root sets for the whole window.
    Material.theme: AppTheme.current.isDark ? Material.Dark : Material.Light
    Material.accent: AppTheme.current.primary
    Material.primary: AppTheme.current.primary
    Material.foreground: AppTheme.current.text
    Material.background: AppTheme.current.background
    LayoutMirroring.enabled: arabic
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: AppTheme.current.background
    }

    Column {
        id: page

        x: root.narrow ? 16 : 32
        width: root.width - 2 * x
        topPadding: 24
        bottomPadding: 24
        spacing: 24

        DesignHeader {
            width: page.width
            title: root.t("العملاء", "Customers")
            subtitle: root.t("كل حسابات العملاء وأرصدتهم", "Every customer account and its balance")

            DesignAction {
                label: root.t("إضافة عميل", "Add customer")
                iconName: "add"
                primary: true
            }
            DesignAction {
                label: root.t("تصدير", "Export")
                iconName: "download"
            }
        }

        DesignStats {
            width: page.width

            DesignStat {
                label: root.t("إجمالي المديونية", "Receivables")
                value: "128,450.00 ج.م"
                iconName: "account_balance_wallet"
                highlighted: true
            }
            DesignStat {
                label: root.t("المحصل", "Collected")
                value: "54,300.00 ج.م"
                iconName: "payments"
            }
            DesignStat {
                label: root.t("متأخرات", "Overdue")
                value: "9,870.50 ج.م"
                iconName: "warning"
                accent: AppTheme.current.overdue
                highlighted: true
            }
            DesignStat {
                label: root.t("العملاء", "Customers")
                value: "42"
                iconName: "group"
            }
            DesignStat {
                label: root.t("الفواتير", "Invoices")
                value: "311"
                iconName: "receipt_long"
                accent: AppTheme.current.secondary
            }
            DesignStat {
                label: root.t("تستحق قريبا", "Due soon")
                value: "7"
                iconName: "schedule"
                accent: AppTheme.current.dueSoon
            }
        }

        // The inline components and delegates below reach the gallery's ids; Qt 6.4's qmllint cannot tell that
        // they are bound to it.
        // qmllint disable unqualified
        DesignPanel {
            width: page.width
            title: root.t("آخر الحركات", "Recent activity")
            trailing: Component {
                DesignTextButton {
                    label: root.t("عرض الكل", "Show all")
                    iconName: "chevron_right"
                    mirrorIconInRtl: true
                }
            }

            DesignTable {
                columns: [root.t("العميل", "Customer"), root.t("التاريخ", "Date"), root.t("المبلغ", "Amount"),
                    root.t("الحالة", "Status"), ""]
                minimumWidth: 720
                rows: [
                    ["أحمد علي حسن", DesignRules.designDate(new Date(2025, 0, 5)), "1,200.00 ج.م",
                     { text: root.t("مسددة", "Paid"), tone: AppTheme.current.settled }, "open"],
                    ["سلمى عبد الرحمن", DesignRules.designDate(new Date(2025, 2, 7)), "15,750.00 ج.م",
                     { text: root.t("متأخرة", "Overdue"), tone: AppTheme.current.overdue }, "open"],
                    ["محل النور للأدوات", DesignRules.designDate(new Date(2025, 10, 21)), "380.25 ج.م",
                     { text: root.t("مسودة", "Draft"), tone: AppTheme.current.dueSoon }, "open"]
                ]
                cell: Component {
                    Item {
                        id: cellRoot

                        property var value
                        property int row
                        property int column
                        property bool stacked

                        implicitHeight: cellRoot.value === "open" ? 40 : typeof cellRoot.value === "object" ? 26
                                                                                                    : cellText.implicitHeight

                        Label {
                            id: cellText

                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            visible: typeof cellRoot.value === "string" && cellRoot.value !== "open"
                            text: visible ? cellRoot.value : ""
                            color: AppTheme.current.text
                            font.pixelSize: cellRoot.stacked ? 12 : 14
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                        DesignPill {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            visible: typeof cellRoot.value === "object"
                            label: visible ? cellRoot.value.text : ""
                            tone: visible ? cellRoot.value.tone : AppTheme.current.secondary
                        }
                        DesignIconButton {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            visible: cellRoot.value === "open"
                            iconName: "chevron_right"
                            mirrorInRtl: true
                            toolTipText: root.t("فتح", "Open")
                        }
                    }
                }
            }
        }

        DesignPanel {
            width: page.width

            Flow {
                spacing: 12

                DesignAvatar { name: "  أحمد   علي حسن " }
                DesignAvatar { name: "Salma" }
                DesignAvatar { name: "" }
                DesignPill { label: root.t("مسددة", "Paid"); tone: AppTheme.current.settled }
                DesignPill { label: root.t("متأخرة", "Overdue"); tone: AppTheme.current.overdue }
                DesignPill { label: root.t("تستحق قريبا", "Due soon"); tone: AppTheme.current.dueSoon }
                DesignPill { label: root.t("فاتورة", "Invoice"); tone: AppTheme.current.secondary }
            }
        }

        DesignPanel {
            width: page.width
            title: root.t("بيانات العميل", "Customer details")

            FormColumns {
                LabeledField {
                    label: root.t("اسم العميل", "Customer name")
                    TextField { placeholderText: root.t("مثال: أحمد علي", "e.g. Ahmed Ali") }
                }
                LabeledField {
                    label: root.t("رقم الهاتف", "Phone")
                    TextField { text: "01012345678" }
                }
            }
        }

        MobileSectionTitle {
            width: page.width
            title: root.t("نظرة سريعة", "At a glance")
            canShowAll: true
        }

        MobileStatRow {
            width: page.width

            MobileStat {
                label: root.t("إجمالي المديونية", "Receivables")
                value: "128,450.00 ج.م"
                iconName: "account_balance_wallet"
                large: true
                note: root.t("على 42 عميل", "across 42 customers")
            }
            MobileStat {
                label: root.t("متأخرات مستحقة", "Overdue dues")
                value: "9,870.50 ج.م"
                iconName: "warning"
                tone: AppTheme.current.overdue
                large: true
            }
        }

        MobileStatRow {
            width: page.width

            MobileStat {
                label: root.t("المحصل", "Collected")
                value: "54,300.00"
                iconName: "payments"
            }
            MobileStat {
                label: root.t("الفواتير", "Invoices")
                value: "311"
                iconName: "receipt_long"
                tone: AppTheme.current.info
            }
            MobileStat {
                label: root.t("تستحق قريبا", "Due soon")
                value: "7"
                iconName: "schedule"
                tone: AppTheme.current.dueSoon
            }
        }

        MobileFilters {
            width: page.width
            options: [{ value: "all", label: root.t("الكل", "All") },
                { value: "debt", label: root.t("عليهم ديون", "Owing") },
                { value: "late", label: root.t("متأخرين", "Late") }]
            selected: "debt"
            trailing: Component {
                DesignIconButton {
                    iconName: "filter_list"
                    toolTipText: root.t("تصفية", "Filter")
                }
            }
        }

        Column {
            width: page.width
            spacing: 7

            Repeater {
                model: 2

                MobileRecordCard {
                    id: card

                    required property int index

                    width: page.width
                    highlighted: index === 0
                    text: index === 0 ? "أحمد علي حسن" : "سلمى عبد الرحمن"

                    RowLayout {
                        spacing: 12

                        DesignAvatar { name: card.text }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            Label {
                                Layout.fillWidth: true
                                text: card.text
                                color: AppTheme.current.text
                                font.pixelSize: 15
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: root.t("آخر حركة ", "Last activity ") + DesignRules.designDate(new Date(2025, 2, 7))
                                color: AppTheme.current.secondary
                                font.pixelSize: 12
                            }
                        }
                        DesignPill {
                            label: card.index === 0 ? root.t("مسدد", "Settled") : root.t("متأخر", "Late")
                            tone: card.index === 0 ? AppTheme.current.settled : AppTheme.current.overdue
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified

        MobileLoadMore {
            width: page.width
            shown: 6
            total: 14
            noun: root.t("عميل", "customers")
            canLoadMore: true
        }
        MobileLoadMore {
            width: page.width
            shown: 14
            total: 14
            noun: root.t("عميل", "customers")
        }

        AppEmptyState {
            width: page.width
            message: root.t("لا توجد مدفوعات", "No payments")
            buttonLabel: root.t("تسجيل دفعة", "Record payment")
        }

        Item {
            width: page.width
            height: 560

            AccountingFormFrame {
                anchors.fill: parent
                title: root.t("دفعة جديدة", "New payment")
                maximumWidth: 560

                FormColumns {
                    compact: true

                    LabeledField {
                        label: root.t("المبلغ", "Amount")
                        TextField { text: "1,500.00" }
                    }
                    LabeledField {
                        label: root.t("التاريخ", "Date")
                        TextField { text: DesignRules.designDate(new Date(2025, 0, 5)) }
                    }
                }
                LabeledField {
                    label: root.t("ملاحظات", "Notes")
                    TextArea { text: root.t("دفعة من القسط الثالث", "Third installment") }
                }
                footer: [
                    DesignAction {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: root.t("حفظ", "Save")
                        iconName: "check"
                        primary: true
                    },
                    DesignAction {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: root.t("إلغاء", "Cancel")
                    }
                ]
            }
        }

        Item {
            width: page.width
            height: 260

            AppToast {
                anchors.fill: parent
                bottomMargin: 8
            }
        }
    }
}
