<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>ColorName</name>
    <message>
        <source>black</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>navy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>teal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>maroon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>olive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>silver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>grey</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>aqua</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fuchsia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>white</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Make sure the file exists and can be read, then ask for help again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantrel looks for its help file, vantrel.hlp, in these folders, in this order: %1. Put the file that came with Vantrel into one of them (installing Vantrel again does this), then ask for help again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::HelpSearchDialog</name>
    <message>
        <source>&amp;Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Type the first letters of the word you are looking for:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or click a &amp;keyword:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Topics with this keyword:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::HelpViewer</name>
    <message>
        <source>Vantrel Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help on Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topic not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;The help file &lt;b&gt;%1&lt;/b&gt; holds no topic with the number &lt;b&gt;%2&lt;/b&gt;.&lt;/p&gt;&lt;p&gt;The help file may belong to another version of Vantrel. Install the help file that came with this program, or go to the &lt;a href=&quot;%3&quot;&gt;contents&lt;/a&gt; and look for the subject there.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantrel Help - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;Help is not available: the help file &lt;b&gt;%1&lt;/b&gt; cannot be used.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more problems</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;p&gt;Vantrel itself goes on working without help.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help file not available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::UnitMaker</name>
    <message>
        <source>Define Basic Element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click to Select or Deselect an Area to fill.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strech to Fit?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Pattern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The design area shows the basic element with its guide lines and numbered markers. Click a marker with the left button to fill its area with lines in the current colour and count. The right button opens the Element menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The palette. Click a colour with the left button to make it the line colour; click with the right button to make it the background colour (this clears the element).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the current line colour on the background colour. Click it to choose any line colour; right-click it to choose any background colour.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of lines for the next fill, 4 to 50. Use the arrows beside it, or right-click it for the Lines menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raises or lowers the line count by one, between 4 and 50.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clears every fill and shows the bare element again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pattern grid. Every cell marked X shows a copy of the element on the display and on paper. Click a cell to select or deselect it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of rows of the pattern, 1 to 10. Use the arrows, or right-click it to pick a value. A new size selects every cell again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The number of columns of the pattern, 1 to 10. Use the arrows, or right-click it to pick a value. A new size selects every cell again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds or removes a row of the pattern.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds or removes a column of the pattern.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When ticked, square and circle patterns are stretched to fill the whole screen or page; otherwise they keep their proportions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the pattern over the whole screen. Click or press any key to return.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ends Vantrel; the window&apos;s position is remembered for the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define the basic element: choose its type, fill its areas, pick colours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrange the pattern: which cells show the element, and how it is shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stitching &amp;Template...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;dit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Actual Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Stitch Along</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Design area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line count arrows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fewer lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern height arrows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fewer rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern width arrows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fewer columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stretch to fit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
