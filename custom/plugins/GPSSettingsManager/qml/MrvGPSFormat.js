.pragma library

// A length in centimetres as the pages show it: one decimal, truncated, after the float32 error of the stored
// value is removed (-0.1 stays -0.1).
function centimetres(value) {
    var exact = Number(Number(value).toPrecision(7))
    return Math.floor(Number((exact * 10).toPrecision(12))) / 10
}

// A field's text as a number: "," or "." as decimal point; 0 for an empty field.
function parse(text) {
    var value = parseFloat(String(text).replace(",", "."))
    return isNaN(value) ? 0 : value
}
