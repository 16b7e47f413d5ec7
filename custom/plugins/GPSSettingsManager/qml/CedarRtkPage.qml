import QtQuick

// The RTK Cedar receiver's page: the RTK page.
AlderRtkPage {}
