import QtQuick
import Marqen.App

// The colour of a tone name the view models hand out.
QtObject {
    function of(tone: string): color {
        switch (tone) {
        case "settled": return AppTheme.current.settled;
        case "info": return AppTheme.current.info;
        case "warning": return AppTheme.current.dueSoon;
        case "overdue": return AppTheme.current.overdue;
        default: return AppTheme.current.secondary;
        }
    }
}
