// The source of the precompiled-header target: the header is all it has.
