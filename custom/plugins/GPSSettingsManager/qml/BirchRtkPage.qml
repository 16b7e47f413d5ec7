import QtQuick

// The RTK Birch receiver's page: the RTK page.
AlderRtkPage {}
