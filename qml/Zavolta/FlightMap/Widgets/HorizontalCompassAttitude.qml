import QtQuick

CompassAttitude {
}
