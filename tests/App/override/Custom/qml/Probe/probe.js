var origin = "edition"
