import QtQuick

import "../PlanView"

// The plan view: the map with the plan, the tool strip, the item list and the file panel.
PlanViewBody {
}
