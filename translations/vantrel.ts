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
    <name>ElementTypes</name>
    <message>
        <source>Square, Sides, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Square, Corners, Half Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Square, Corners, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Square, All, Half Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Square, All, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hexagon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hexagon, Corners, Half Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hexagon, Corners, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6 Star, Half Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6 Star, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hex Star, Half Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hex Star, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pentagon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pentagon, Corners, Half Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pentagon, Corners, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 Star, Half Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 Star, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Penta Star, Half Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Penta Star, Full Line</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Printing</name>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Pattern as PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(The spooler says: %1)</source>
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
    <message>
        <source>Vantrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantrel cannot keep a recovery copy of your design, so a crash could lose unsaved changes. Save your design to keep it.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantrel designs (*.vantrel);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantrel found recovery files it cannot read and moved them aside:

%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel</name>
    <message>
        <source>%1 of the paragraphs above are too long to show in full and end early.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This topic is too long to show in full: its last %1 lines are left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The help file may be damaged; the one that came with Vantrel has no such topic.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the printer in the system&apos;s printer settings, or save the pattern as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No printer is set up. Set up a printer in the system&apos;s printer settings, or save the pattern as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No printer is chosen as the default printer. Choose one in the system&apos;s printer settings, or save the pattern as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The default printer &quot;%1&quot; was not found. Choose another default printer in the system&apos;s printer settings, or save the pattern as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The print server does not answer, and the pattern was not printed. Check that the printing service is running, or save the pattern as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 reported an error, and the pattern was not printed: %2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 reported an error, and the pattern was not printed. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PDF file &quot;%1&quot; could not be written. Save it under another name or in another folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; is stopped, so the pattern was not sent: a job would wait in its queue until the printer is started again.%2 Start the printer in the system&apos;s printer settings, or save the pattern as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; has stopped, and the pattern waits in its queue until the printer is started again.%2 Start the printer in the system&apos;s printer settings, or save the pattern as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; ended the job before it was printed, and the pattern was not printed.%2 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page for the printer &quot;%1&quot; could not be written to %2: the disk is full, and the pattern was not printed. Make room on that disk, or save the pattern as a PDF file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page for the printer &quot;%1&quot; could not be written, and the pattern was not printed: %2 Save the pattern as a PDF file instead.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::ContextHelp</name>
    <message>
        <source>Press F1 for its help topic.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::Document</name>
    <message>
        <source>Untitled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::DocumentController</name>
    <message>
        <source>Open Design</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Design As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the changes to %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your changes are lost if you do not save them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The design could not be opened.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Design</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The design could not be saved.

%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an untitled design</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantrel ended without saving the changes to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The design as it was at %1 can be restored. Restore it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Example</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The example could not be opened.

%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::ExampleMenu</name>
    <message>
        <source>(No examples found)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::ExportDialog</name>
    <message>
        <source>SVG drawings (*.svg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Pattern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SVG drawing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Format:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A4 portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A4 landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A3 portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A3 landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Letter portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Letter landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pattern&apos;s own proportions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>millimetres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>inches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Units:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Height:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Letter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Legal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Page:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Orientation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Margins:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This screen (%1 x %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1920 x 1080</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3840 x 2160</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7680 x 4320</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In &amp;colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Black on white</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strech to Fit?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vantrel pattern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting the pattern to %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plotter SVG drawings (*.svg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HPGL plotter files (*.hpgl *.plt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G-code files (*.gcode *.nc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plotter SVG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HPGL plotter file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G-code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Margin:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;heet:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom si&amp;ze:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pen &amp;width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1, 2, 3, ... as the colours first appear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pen order:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> mm/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Drawing speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Travel speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pen &amp;lift:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw shared edges twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HPGL: turn a quarter for a plotter fed upright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G-code pen &amp;up:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G-code pen dow&amp;n:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower-left corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper-left corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G-code o&amp;rigin:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mirror left to right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One file per pen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plot:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Working out the plot...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pens: %1</source>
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
    <name>vantrel::StitchAlongWindow</name>
    <message>
        <source>Vantrel: Stitch Along</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt; &amp;Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Forward &gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One stitch back (Left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One stitch on (Right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play or pause (Space)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed in stitches per second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stitch to go to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Go to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stitch:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 a second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The design has no filled areas: there is nothing to stitch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 stitches: press Play or Forward to begin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closer to the current stitch (+ and -)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whole card</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stitch %1 of %2: hole %3 to hole %4, colour %5 %6</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vantrel::TemplateDialog</name>
    <message>
        <source>Stitching Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finished piece</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Width:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>inches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hole &amp;spacing:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The smallest distance between two holes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Letter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Legal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paper:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Orientation:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Margins:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hole sheets at true size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Lines in their colours on the hole sheets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stitching &amp;instructions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Su&amp;mmary of holes, stitches and thread</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save P&amp;DF...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save S&amp;VG...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;CSV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;rint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SVG files (*.svg)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The design has no filled areas: there is nothing to stitch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Piece: %1 x %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Holes: %1    Smallest hole spacing: %2 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stitches: %1 in %2 threads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour %1 %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thread in all: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The margins leave no room on the paper.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages: %1 (hole sheets: %2 x %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Stitching Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The template could not be made: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Holes closer than this are warned of: the smallest spacing your needle can pierce</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Needle&apos;s smallest spacing:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The whole pattern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1, column %2 alone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;titch:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Back of the card: hole sheets mirrored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The template could not be printed: there is not enough memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This size makes the piece %1 mm on its longer side; the largest is %2 mm.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The hole sheets take %1 pages (%2 x %3) and a page key. Make them all?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The hole sheets take %1 pages (%2 x %3), their keys %4 more, and a page key. Make them all?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Making the template...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written: there is not enough memory.</source>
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
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Color Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;What Is?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help on Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fill</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern Cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pattern Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stretch to Fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Exa&amp;mple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes the pattern to an SVG, PDF or PNG file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Makes the hole sheets, stitch list and thread list for stitching the pattern by hand.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the pattern being stitched, stitch by stitch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
