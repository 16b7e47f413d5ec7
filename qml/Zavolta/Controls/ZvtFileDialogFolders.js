.pragma library

// The folder each use of the station's file dialog (its title and the folder it is opened in) last took a
// file from, for the run of the program: one store for every dialog the views make.
var _last = ({})

function last(key) {
    return _last.hasOwnProperty(key) ? _last[key] : ""
}

function remember(key, folder) {
    _last[key] = folder
}
