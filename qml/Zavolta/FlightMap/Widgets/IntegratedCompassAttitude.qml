import QtQuick

CompassAttitude {
    integrated: true
}
