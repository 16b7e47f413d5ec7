import QtQuick

CompassAttitude {
    vertical: true
}
