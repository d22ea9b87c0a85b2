#include "ui/pages/help/HelpTopics.h"

namespace orrery::ui {

// Plain ASCII throughout, so every text is safe to turn into a juce::String. The texts name the
// controls as the editor shows them (captions in their own letter case) and say where they are.
const HelpTopic kTopics[kNumHelpTopics] = {
    { "Overview", "Welcome to Tessella",
      "Tessella is a hybrid synthesizer and sampler. A patch has four layers, A to D; each layer plays either a "
      "wavetable oscillator or a sample source, through two filters, envelopes, LFOs and effects. Eight parts, each "
      "playing one patch, form a multi.\n\n"
      "The header's part buttons 1 to 8 choose the part you edit; MULTI opens the mixer of all eight parts, and "
      "SYSTEM (or HW) the global settings. The tabs under the patch name open the part's pages; the GLOBAL view of "
      "MAIN shapes the whole patch. The side panel is a mini browser of the library, with buttons to step through "
      "it, revert, audition, lock aspects of the sound (Patch Lock) and Vary the patch. The keyboard button in the "
      "header shows an on-screen keyboard that plays the part you edit.\n\n"
      "Right-click any control for its menu: Reset to Default, Enter Value, MIDI Learn, Assign Host Automation and "
      "Modulate with (a modulation source for that control)." },
    { "Overview", "Pages",
      "The part's pages are the tabs under the patch name; the multi's pages are the tabs MIXER, FX, FOCUS and SPLIT "
      "that MULTI in the header brings up.\n"
      "VORTEX: the circular performance controller.\n"
      "MAIN: the patch as a whole: its GLOBAL and LAYERS views, the ZONE MIX and GLIDE zooms, voices, transpose, "
      "scale, voice mode and level.\n"
      "LAYER A-D (tabs A to D): everything of one layer: oscillator or sample source, synthesis detail, filters, "
      "pitch and glide, envelopes, LFOs and amp.\n"
      "FX: the effect racks of the part and of the multi.\n"
      "ARP: the arpeggiator and its step pattern.\n"
      "MOD: the modulation matrix.\n"
      "MIXER (MULTI in the header): the eight parts with level, pan, routing and sends, split and focus, and key "
      "ranges.\n"
      "MULTI FX (the FX tab of the multi): the four Aux racks and the Master rack of the multi.\n"
      "LIVE (the FOCUS tab): one row per part for playing live; FOCUS MODE.\n"
      "STACK (the SPLIT tab): key, velocity and mod-wheel ranges of the parts; SPLIT MODE.\n"
      "BROWSER: the patch library; a click on the patch name opens it.\n"
      "SYSTEM (SYSTEM or HW in the header): tuning, MPE, velocity, MIDI learn, hardware profiles, host automation, "
      "zoom and folders.\n"
      "HELP (Reference Guide in the header's Menu): this guide." },
    { "Sources", "Synth oscillator",
      "In SYNTH mode (the SYNTH / SAMPLE switch of a layer's OSCILLATOR panel) the layer plays a band-limited, "
      "morphing wavetable, chosen in the WAVEFORM box. 644 wavetables are offered: 161 waves in their families, each "
      "also as Hollow, Octaves and Twelfths variants.\n\n"
      "Shape moves through the table's frames, morphing the wave; Symmetry skews its phase. With HARD SYNC on, the "
      "wave restarts at the played pitch while Sync raises its own pitch by up to 48 semitones. Drift adds slow "
      "analogue pitch wander, Phase Rnd starts each note at a random phase, Noise mixes noise into the layer and "
      "Color makes that noise darker or brighter." },
    { "Sources", "Sample sources & audio import",
      "In SAMPLE mode (the SYNTH / SAMPLE switch) a layer plays a multisampled source, chosen in the SOURCE box. 156 "
      "factory sources are built in, sorted by category (keys, plucked, mallets and bells, bowed, vocal, winds, "
      "brass, organ, percussion, textures, noise, atmospheres, hits and effects); the instrument renders each one "
      "itself the first time a patch asks for it.\n\n"
      "Your own audio comes in by dropping files on a layer's waveform picture, or a whole folder of note-named "
      "samples, which becomes one multisample; the source menu offers Import Audio File... and Import Multisample "
      "Folder... as well. Loop points stored in the files are honoured. The SAMPLE tab of the layer's SYNTHESIS "
      "DETAIL panel holds Start, Start Rand, Loop, Loop X-Fade, Timbre Shift, REVERSE and KEYTRACK." },
    { "Sources", "Zone Mix",
      "Zone Mix crossfades the four layers. On MAIN, the ZONE MIX button opens its zoom: the ZONE MIX switch turns it "
      "on, and FADER, NOTES or VELO choose what moves through the zones: the Zone Mix Fader, the played note or the "
      "velocity. Each layer has a trapezoid zone on that axis: it fades in, stays at full level and fades out again; "
      "drag its corners to shape it.\n\n"
      "The Zone Mix Fader is a modulation target and can be assigned to host automation, so a controller or the DAW "
      "can sweep through the layers." },
    { "Sources", "Source Morph",
      "A layer can blend up to four sample sources, its zones, and morph between them on an X/Y pad: each corner of "
      "the pad is one zone. Zone 1 is the layer's own source; zones 2 to 4 are chosen in the MORPH tab of the layer's "
      "SYNTHESIS DETAIL panel, where MORPH ON switches the morph on and the pad, or the Zone X and Zone Y knobs, move "
      "the point.\n\n"
      "Zone X and Zone Y are modulation targets, so an LFO, an envelope or the Vortex can move through the sources "
      "while a note plays." },
    { "Sources", "Granular",
      "In sample mode a layer can play its source as a cloud of grains instead of straight through: the GRANULAR tab "
      "of the layer's SYNTHESIS DETAIL panel, switched on with GRANULAR ON. Position sets where in the sample the "
      "grains come from and Pos Rand how far they scatter; Grain Size, Density and Smooth (the grain window) shape "
      "the grains; Speed moves through the sample; Pitch Rand scatters the grains' pitch, which Pitch Quant can keep "
      "to octaves, fifths or a triad; REVERSE plays the grains backwards, Spread widens the cloud and Intensity makes "
      "it louder and more even.\n\n"
      "Position, Speed, Grain Size, Density, Pos Rand, Pitch Rand and Spread are modulation targets, for evolving "
      "textures from a single sample." },
    { "Synthesis", "FM, Ring Mod, Shaper, Crush",
      "Each has its tab in the layer's SYNTHESIS DETAIL panel and its own switch (FM ON, RING ON, SHAPER ON, CRUSH "
      "ON). FM modulates the layer's pitch "
      "from a modulator oscillator with its own Mod Wave (sine, triangle, saw or square), Depth, Ratio, Fine tuning "
      "and Feedback. RING multiplies the layer with a second oscillator (Mod Wave, Depth, Ratio) for bell-like and "
      "metallic tones.\n\n"
      "SHAPER bends the waveform through one of eight curves (Type), from soft clipping to folding, with Amount and "
      "Mix. CRUSH reduces the Bits and the sample Rate for lo-fi grit, with Mix." },
    { "Synthesis", "Unison & Harmony",
      "UNISON, a tab of the layer's SYNTHESIS DETAIL panel, stacks 2 to 8 Voices per note: Detune spreads their "
      "pitch, Spread their place in the stereo field and Phase Scatter their start; Mix sets the level of the "
      "detuned voices against the centre one, and Analog lets each voice wander on its own.\n\n"
      "HARMONY adds up to three more voices at fixed intervals, Voice 2 to Voice 4, each up to two octaves above or "
      "below the played note, with their Level 2 to Level 4, Detune and Spread, so one key plays a chord." },
    { "Synthesis", "Frequency shifter",
      "Each layer has two frequency shifters (the SHIFTER tab of its SYNTHESIS DETAIL panel, switched on with SHIFTER "
      "ON), run in series or in parallel (Routing). A shifter moves every partial of the sound by the same number of "
      "hertz, Shift 1 and Shift 2 each from -1 kHz to +1 kHz, which detunes harmonics against each other; small "
      "amounts give beating and phasing, large ones clangorous, inharmonic tones. Mix blends the shifted sound with "
      "the dry one." },
    { "Filters", "Dual filters",
      "Each layer has two filters, in the FILTERS panel of its page, with 68 types that the Filter 1 and Filter 2 "
      "menus group by family: Classic, Ladder, OTA, Diode, Sallen-Key, State Variable, Comb, Formant, Vowel, "
      "Resonator, Phaser, Metal Pipe, Lo-Fi and more. Cutoff and Resonance set the response, Drive pushes the filter "
      "input harder, and the fourth knob changes the character within the type; it takes the name of what it does "
      "there (Variant, Spread, Slope and others).\n\n"
      "SERIES runs filter 2 after filter 1, PARALLEL runs them side by side; Balance sets how much of filter 2 you "
      "hear against filter 1. Key Track opens the cutoff for higher notes, Env Amt lets the filter envelope sweep "
      "the cutoff, and Env Vel makes that sweep follow the velocity." },
    { "Modulation", "Envelopes",
      "Every layer has an Amp, a Filter and a Mod envelope: AMP ENV, FILTER ENV and MOD ENV above the layer's "
      "envelope picture. In ADSR mode each has Delay, Attack, Hold, Decay, Sustain and Release, with the curves of "
      "the attack, decay and release (A Curve, D Curve, R Curve), Velocity, Key Scale and Depth; drag the handles in "
      "the picture to set the times and the sustain.\n\n"
      "BREAKPOINT mode draws the envelope with up to 16 points and an optional loop: double-click adds a point, drag "
      "moves one, right-click deletes a point or sets the loop." },
    { "Modulation", "LFOs",
      "Two LFOs per layer, numbered across the part: layer A has LFO 1 and LFO 2, layer B LFO 3 and 4, up to LFO 7 "
      "and LFO 8 on layer D. Each has 18 shapes (Wave), a Rate, free or in time with the host (Sync), a Depth, a Delay "
      "and a Fade In before it starts, and a start Phase.\n\n"
      "Trigger decides whether the LFO restarts with every note (Note), only with notes that do not slur from a held "
      "one (Legato), or runs freely (Free); Smooth rounds off hard edges; UNIPOLAR makes it move only upward from "
      "zero." },
    { "Modulation", "Mod matrix",
      "The MOD page holds 48 modulation slots per part. Each slot takes a source, a target and a depth, with "
      "smoothing (SMTH) and invert (INV), and its ON switch. MORPH TO names a second source that VIA crossfades to "
      "(halfway while VIA is None); VIA alone, without MORPH TO, scales the source. Sort by Source and Sort by Target "
      "group the used slots; Clear All empties the matrix.\n\n"
      "Sources include envelopes, LFOs, velocity, key, wheels, pressure, MPE, the Vortex and controllers; targets are "
      "most sound parameters of the layers and the patch, and effect parameters. Right-click a control and choose "
      "Modulate with to add a slot directly; a modulated knob shows an amber ring for its depth." },
    { "Performance", "Global Controls",
      "The GLOBAL view of the MAIN page shapes the whole patch at once, in sections: VIBRATO (RATE, DEPTH), FILTER "
      "(ON, CUTOFF, RESO, ENV, which move every layer's filters), UNISON (DETUNE, AMOUNT), ENVELOPE (AMP or FILTER: "
      "ATTACK, DECAY, SUSTAIN, RELEASE and VELO, which shift every layer's envelope), AMBIENCE (AMOUNT, LENGTH), TONE "
      "(LOW, MID, HIGH) and EFFECTS (OFF / ON, LIMITER). They are saved with the patch.\n\n"
      "The patch also has six global sound controls: Tone (a tilt from dark to bright), Ambience, Filter, Envelope "
      "(every envelope time shorter or longer), Vibrato and Unison. AMBIENCE AMOUNT, the FILTER CUTOFF, VIBRATO DEPTH "
      "and UNISON AMOUNT above are four of them; all six are modulation targets, and the first six knobs of a "
      "hardware profile (SYSTEM page) move them." },
    { "Performance", "Patch Variations",
      "Vary in the side panel makes a new variation of the part's patch at one of four strengths: Subtle, Mild, Bold "
      "or Extreme. Every variation is saved as a user patch in the automatic \"Variations\" library, and the menu's "
      "History brings back any of the last 50.\n\n"
      "Patch Lock, the padlock button beside Vary (and the PATCH LOCK panel of the BROWSER page), protects aspects you "
      "want to keep, such as sources, filters, envelopes or effects, when variations are made or other patches are "
      "loaded." },
    { "Performance", "Glide, Bend, MPE",
      "Glide slides between notes (the Glide knob of a layer's PITCH & GLIDE panel, or the GLIDE zoom of MAIN for all "
      "four layers) along a choice of shapes (Glide Mode), or steps through the semitones as a GLISSANDO. Auto-Bend "
      "starts each note away from its pitch and bends it in over the Bend Time. Bend + and Bend - (BEND UP and BEND "
      "DOWN on MAIN) set how far the pitch wheel moves the pitch up and down, and VOICE MODE chooses poly, mono or "
      "legato playing.\n\n"
      "MPE is switched on in SYSTEM: each note on channels 2 to 16 then has its own pitch bend (over the MPE Bend "
      "range), pressure and slide." },
    { "Performance", "Arpeggiator",
      "Each part has its own arpeggiator on the ARP page: ARP ON starts it, LATCH keeps it playing after the keys are "
      "released and RETRIG restarts the pattern with the first key of a new phrase. Mode, Rate, Speed, Octaves, "
      "Chord, Velocity and Groove set how it plays; Gate, Swing, Humanize, Dynamics, Strum and Groove Amt shape the "
      "feel. The pattern has up to 32 steps (Length), each with a velocity, a type (note, rest, tie, chord, octave up "
      "or down, fifth or random), a ratchet that repeats it, a slide and a transpose.\n\n"
      "Patterns... offers ready patterns, Save Pattern... and Load Pattern... keep your own, and Groove Match: Load "
      "MIDI... takes the feel from a MIDI file. MIDI CAPTURE renders the pattern as a MIDI file you can drag into the "
      "host." },
    { "Performance", "The Vortex",
      "The Vortex is a circular performance controller on the VORTEX page: moving the point gives four values at "
      "once, X, Y, Radius and Angle, each a modulation source. 16 slots route them to sound parameters, each with an "
      "axis, a target and a depth; VORTEX ON lets the slots act and Depth scales them all.\n\n"
      "DICE fills slots with random, musically safe routings and Clear Slots empties them. Inertia lets the point "
      "glide on when you release it while moving. RECORD captures a motion (arm it, then drag) and PLAY plays it back "
      "in a loop; Clear Motion forgets it, and a double-click centres the point." },
    { "Effects", "FX racks",
      "92 effect units of every kind are available: reverbs (including convolution and shimmer), delays, "
      "modulation, dynamics, EQs, filters, distortion, colour, amps, creative effects and utilities.\n\n"
      "Each patch has a rack per layer, a Patch Aux rack and a Common rack; the multi adds four Aux racks and a "
      "Master rack. A rack holds four units in series. The FX page lists the racks on its left, shows the signal flow "
      "above them and offers Copy Rack, Paste Rack and Clear Rack; the multi's racks are also on the FX tab of the "
      "multi. The same effects run in the separate \"Tessella FX Rack\" effect plug-in, on any track of your host." },
    { "Multi", "Parts, outputs, Split & Focus",
      "The MIXER page (MULTI in the header) shows the eight parts as strips: MIDI CH, OUT (the main output or one of "
      "outputs 2 to 8), transpose, Pan, four aux sends (Aux 1 to Aux 4), the level fader, mute and solo (M, S). "
      "Below, INIT MULTI, SAVE MULTI..., LOAD MULTI..., COPY PART and PASTE PART act on the multi and its parts, and "
      "the key ranges panel sets each part's key, velocity and mod-wheel ranges.\n\n"
      "SPLIT MODE lets every part play from any MIDI channel; each part's key, velocity and mod-wheel crossfade "
      "ranges (also on the SPLIT tab) then decide which parts sound, so the keyboard can be split or layered. FOCUS "
      "MODE (also on the FOCUS tab) sends all MIDI to the focused part only, while the others ring out." },
    { "Browser", "Browsing, Patch Lock, Find Similar",
      "The BROWSER page lists the library: a directory tree of libraries and categories, attribute chips for moods "
      "and keywords, a search field, and sorting by NAME, CATEGORY, RATING or LIBRARY. Rate patches with the stars "
      "(four or more make a favourite, which FAVORITES lists) and HIDE the ones you never want to see (SHOW HIDDEN "
      "brings them back).\n\n"
      "PATCH LOCK keeps chosen aspects of the current sound while you load others. FIND lists the patches that sound "
      "most like the one loaded, as the side panel's Match list does. The side panel's arrows, and the arrows beside "
      "the patch name, step through the side panel's list." },
    { "Workflow", "Capture",
      "The instrument keeps what it played in the background. The Capture button in the header (the red dot) saves "
      "the last 60 seconds of the master output as a WAV file and the MIDI played in the same time as a MIDI file, "
      "in a new folder of the captures folder (REVEAL beside CAPTURES on the SYSTEM page opens it), so an idea played "
      "before you pressed record is not lost." },
    { "Workflow", "MIDI learn & hardware",
      "Right-click a control and choose MIDI Learn, then move a knob or fader on your controller: it is mapped. The "
      "SYSTEM page (SYSTEM or HW in the header) lists every learned controller with its CC, channel and range, so a "
      "knob can cover just the useful part of a parameter (a range with its ends swapped inverts it); CLEAR ALL "
      "forgets them all.\n\n"
      "A hardware profile maps the knobs of a common controller to the six global sound controls and key layer "
      "parameters of the part you edit in one step (APPLY PROFILE). A mapped controller no longer reaches the parts: "
      "SYSTEM warns when that stops the sustain pedal, the mod wheel or another function." },
    { "Workflow", "Host automation",
      "The volume and pan of every part can always be automated from your host. Any other control can be exposed: "
      "right-click it and choose Assign Host Automation, and it takes one of 64 \"Auto\" slots, which the host then "
      "shows under the control's name.\n\n"
      "The host automation list of the SYSTEM page shows the slots; remove one with its cross, or all of them with "
      "CLEAR ALL." },
    { "Workflow", "Saving & sharing",
      "Save Patch As... in the header's Menu stores the current patch in your user patch folder, with its name, "
      "category and tags. The same menu imports and exports single patches as \".orrpatch\" files and saves and loads "
      "whole multis as \".orrmulti\" files, as SAVE MULTI... and LOAD MULTI... on the MIXER page do, to share sounds "
      "or move them between computers. On the multi's pages the side panel lists the saved multis, and the arrows "
      "beside the multi's name in the header step through them." },
};

} // namespace orrery::ui
