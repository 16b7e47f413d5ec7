<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Translated.FactMetaData.json</name>
    <message>
        <source>Flight mode</source>
        <translation>Flugmodus</translation>
    </message>
    <message>
        <source>Mode used after take-off</source>
        <translation>Modus nach dem Start</translation>
    </message>
    <message>
        <source>Low,Medium,High</source>
        <translation>低，中、 高</translation>
    </message>
    <message>
        <source>Hello</source>
        <translation>Hallo</translation>
    </message>
</context>
<context>
    <name>OwnKeys.FactMetaData.json</name>
    <message>
        <source>Flight mode</source>
        <translation>Flugmodus</translation>
    </message>
</context>
</TS>
