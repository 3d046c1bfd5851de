// A host's session on the simulator's reference card through the C# binding: every export at
// least once, each control set and read back, the virtual device, closing with restore, the
// errors a caller sees, and every control of the table by its name (on the card that holds
// them all, which TAVIN_FULL_CARD names). One line per check, then "N passed, N failed"; exit
// status 1 on a failure. The program's .exe.config maps TavinSound and tavinsim to the built libraries.
using System;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using TavinSound;

static class TavinSoundTest
{
    [DllImport("tavinsim")] static extern void TavinSim_LoadDefault();
    [DllImport("tavinsim")] static extern int TavinSim_Load(string cardJson);
    [DllImport("tavinsim")] static extern int TavinSim_LoadFile(string path);
    [DllImport("tavinsim")] static extern IntPtr TavinSim_Snapshot();

    static int passed, failed;

    static void Check(bool ok, string what)
    {
        Console.WriteLine((ok ? "ok   - " : "FAIL - ") + what);
        if (ok) passed++; else failed++;
    }

    static void Equal<T>(T expected, T found, string what)
    {
        Check(Equals(expected, found), what + (Equals(expected, found) ? "" : " (expected " + expected + ", found " + found + ")"));
    }

    static void Throws(ControlStatus? status, Action action, string what)
    {
        try
        {
            action();
            Check(false, what + " (nothing thrown)");
        }
        catch (TavinSoundException e)
        {
            Equal(status, e.Status, what);
        }
    }

    static void Refused<E>(Action action, string what) where E : Exception
    {
        try
        {
            action();
            Check(false, what + " (nothing thrown)");
        }
        catch (E)
        {
            Check(true, what);
        }
    }

    static long Accounting(string field)
    {
        string snapshot = Marshal.PtrToStringAnsi(TavinSim_Snapshot());
        Match m = Regex.Match(snapshot, "\"" + field + "\"\\s*:\\s*(-?\\d+)");
        return m.Success ? long.Parse(m.Groups[1].Value) : -1;
    }

    static void BeforeAnythingIsOpen()
    {
        int status;
        Equal(0, NativeMethods.GetMasterVolume(out status), "GetMasterVolume before open returns 0");
        Equal(3, status, "and reports not open");
        NativeMethods.GetVirtualVolume(out status);
        Equal(1, status, "the virtual device's accessors report no control");
        var name = new byte[NativeMethods.NameBufferSize];
        var identifier = new byte[NativeMethods.NameBufferSize];
        Equal(-1, NativeMethods.GetPlayBackDevice(2, name, identifier), "GetPlayBackDevice past the end");
        Equal(3, NativeMethods.GetRecordDevice(uint.MaxValue, name, identifier), "GetRecordDevice past the end gives the count");
        Equal((byte)0, name[0], "and writes nothing");
    }

    static void Session(Device speakers, Device headphones, Device mic, Device line, Device usb)
    {
        SoundCard closed;
        using (var card = closed = SoundCard.Open(speakers.Identifier, mic.Identifier, line.Identifier.Substring(line.Identifier.Length - 13).ToUpperInvariant()))
        {
            Equal("Speakers (Reference Audio)", card.PlaybackName, "playback name");
            Equal("Microphone (Reference Audio)", card.MicName, "microphone name");
            Equal("Line In (Reference Audio)", card.LineName, "line-input name");
            Equal(10, card.MasterVolume, "master volume as opened");
            card.MasterVolume = 40;
            Check(Math.Abs(card.MasterVolume - 40) <= 1, "master volume set to 40");
            card.LineMonitorVolume = 50;
            Check(Math.Abs(card.LineMonitorVolume - 50) <= 1, "line monitor volume");
            card.MicMonitorVolume = 30;
            Check(Math.Abs(card.MicMonitorVolume - 30) <= 1, "microphone monitor volume");
            card.MicRecordVolume = 60;
            Check(Math.Abs(card.MicRecordVolume - 60) <= 1, "microphone recording volume");
            card.LineRecordVolume = 70;
            Check(Math.Abs(card.LineRecordVolume - 70) <= 1, "line recording volume");
            Equal(false, card.MasterMute, "master mute as opened");
            card.MasterMute = true;
            Equal(true, card.MasterMute, "master mute set");
            card.LineMonitorMute = true;
            Equal(true, card.LineMonitorMute, "line monitor mute set");
            Equal(true, card.MicMonitorMute, "microphone monitor mute as opened");
            card.MicMonitorMute = false;
            Equal(false, card.MicMonitorMute, "microphone monitor mute cleared");
            Equal(true, card.MicBoost, "boost switch as opened");
            card.MicBoost = false;
            Equal(false, card.MicBoost, "boost switch cleared");
            card.NoMonitor = true;
            Equal(true, card.NoMonitor, "line-input switch set");
            LevelRange eq = card.EqRange;
            Check(eq.Minimum == -12 && eq.Maximum == 12 && eq.Step == 1, "tone range -12 .. 12, step 1");
            card.Bass = 3.5;
            Equal(3.5, card.Bass, "bass set in decibels");
            Equal(2.0, card.Treble, "treble as opened");
            card.Treble = -2;
            Equal(-2.0, card.Treble, "treble set");
            card.MidRange = 1.5;
            Equal(1.5, card.MidRange, "mid-range set (its result is 1 on every path)");
            Throws(ControlStatus.NoControl, () => { int level = card.MicBoostLevel; }, "a boost switch has no boost level");
        }
        Throws(ControlStatus.NotOpen, () => { int v = closed.MasterVolume; }, "a closed card reports not open");

        using (var card = SoundCard.Open(speakers.Identifier, mic.Identifier, line.Identifier, restore: false))
        {
            Equal(10, card.MasterVolume, "master volume written back at close");
            Equal(false, card.MasterMute, "master mute written back");
            Equal(0.0, card.Bass, "bass written back");
            Equal(true, card.MicBoost, "boost switch written back");
            Equal(false, card.NoMonitor, "line-input switch written back");
        }

        using (var headphones1 = VirtualDevice.Open(headphones.Identifier))
        {
            using (var card = SoundCard.Open(speakers.Identifier, usb.Identifier, null))
            {
                Equal(20, card.MicBoostLevel, "USB microphone boost level");
                LevelRange r = card.MicBoostRange;
                Check(r.Minimum == 0 && r.Maximum == 30 && r.Step == 10, "boost range 0 .. 30, step 10");
                card.MicBoostLevel = 10;
                Equal(10, card.MicBoostLevel, "boost level set");
                Equal(null, card.LineName, "no line input opened");
            }
            Equal(31, headphones1.Volume, "virtual volume as opened");
            headphones1.Volume = 80;
            headphones1.Mute = true;
            Equal(80, headphones1.Volume, "virtual volume set, after the card closed");
            Equal(true, headphones1.Mute, "virtual mute set");
        }
        int status;
        NativeMethods.GetVirtualVolume(out status);
        Equal(1, status, "a closed virtual device has no control");

        using (var card = SoundCard.OpenDefaults())
        {
            Equal("Speakers (Reference Audio)", card.PlaybackName, "default playback device");
            Equal("Microphone (Reference Audio)", card.MicName, "default recording device is a microphone");
            Equal(null, card.LineName, "no default line input");
        }
    }

    static void Errors(Device speakers, Device headphones)
    {
        try
        {
            SoundCard.Open(speakers.Identifier, "no such microphone", "nor line").Dispose();
            Check(false, "an unknown device fails to open");
        }
        catch (TavinSoundException e)
        {
            Equal(3 ^ 6, e.Result, "OpenSoundCard's code names the microphone and the line input");
            Check(e.Message.Contains("mic, line"), "the message names them: " + e.Message);
        }
        int status;
        NativeMethods.GetMasterVolume(out status);
        Equal(3, status, "nothing stays open after a failed open");
        using (var card = SoundCard.Open(speakers.Identifier, null, null))
        {
            try
            {
                card.MasterVolume = 101;
                Check(false, "a volume over 100 is refused");
            }
            catch (ArgumentOutOfRangeException)
            {
                Equal(10, card.MasterVolume, "a volume over 100 is refused before the call");
            }
            Refused<InvalidOperationException>(() => SoundCard.Open(speakers.Identifier, null, null),
                                               "a second card is refused while one is open");
            Refused<InvalidOperationException>(() => SoundCard.OpenDefaults(), "and so are the defaults");
            Equal(10, card.MasterVolume, "the first card stays open");
        }
        Refused<ArgumentException>(() => SoundCard.Open(null, "", null), "an open that names no device is refused");
        // A NUL would end the text early, and the shorter text would find another endpoint.
        Refused<ArgumentException>(() => SoundCard.Open(speakers.Identifier.Substring(0, 12) + "\0x", null, null),
                                   "a device text with a NUL is refused");
        Refused<ArgumentException>(() => VirtualDevice.Open(""), "an empty virtual text is refused");
        using (var first = VirtualDevice.Open(headphones.Identifier))
        {
            int volume = first.Volume;
            Refused<InvalidOperationException>(() => VirtualDevice.Open(speakers.Identifier),
                                               "a second virtual device is refused while one is open");
            Equal(volume, first.Volume, "the first virtual device stays open");
        }

        // The library keeps the endpoint's volume when only its topology fails to open.
        Equal(0, TavinSim_Load("{\"endpoints\": [{\"id\": \"{0.0.0.00000000}.{no-topology}\", \"name\": \"Out\", " +
                               "\"flow\": \"render\", \"volume\": {\"min\": -60, \"max\": 0, \"step\": 1, " +
                               "\"levels\": [-10], \"mute\": false}, \"topology\": false}]}"),
              "a card whose endpoint has no topology loads");
        Throws(null, () => VirtualDevice.Open("no-topology"), "a virtual open without a topology fails");
        Equal(0L, Accounting("outstandingRefs"), "and holds nothing of the endpoint");
        // The lookup counts as a found device, whose identifier the next close lets go.
        NativeMethods.CloseSoundCard(0);
        TavinSim_LoadDefault();
    }

    // The exception thrown, of exactly that type, with the words in its message.
    static void Rejected<E>(Action action, string words, string what) where E : Exception
    {
        try
        {
            action();
            Check(false, what + " (nothing thrown)");
        }
        catch (Exception e)
        {
            Check(e.GetType() == typeof(E) && e.Message.Contains(words),
                  what + (e.GetType() == typeof(E) && e.Message.Contains(words) ? "" : " (" + e.GetType().Name + ": " + e.Message + ")"));
        }
    }

    // Every control by its name, as the table has them: each written through its name on the
    // sound card (or the virtual device), all read back by name and through the named property
    // afterwards, so that a name wired to another control's accessors shows. A control the
    // opened devices lack reports NoControl; every control is reached with one microphone or
    // the other. It runs on the card that holds every control of the table.
    static void ByName(Device speakers, Device cable, Device mic, Device line, Device usb)
    {
        var reached = new System.Collections.Generic.HashSet<string>();
        using (var virtualDevice = VirtualDevice.Open(cable.Identifier))
        {
            ControlSet controls = virtualDevice.Controls;
            Equal("virtual, virtual-mute", string.Join(", ", controls.Names), "the virtual device's controls by name");
            controls.SetVolume("virtual", 55);
            controls["virtual-mute"] = true;
            Equal(55, virtualDevice.Volume, "virtual volume set by name");
            Equal(true, virtualDevice.Mute, "virtual mute set by name");
            Equal((object)55, controls["virtual"], "virtual volume read by name, an int");
            Equal(false, controls.Contains("master"), "the sound card's controls are not the virtual device's");
            Rejected<ArgumentException>(() => controls.GetVolume("master"), "\"master\" belongs to the sound card",
                                        "the virtual device refuses a control of the sound card");
            reached.UnionWith(controls);
        }

        // The named properties of the card, for the controls this binding names.
        Func<SoundCard, System.Collections.Generic.Dictionary<string, Func<object>>> properties = c =>
            new System.Collections.Generic.Dictionary<string, Func<object>> {
                { "master", () => c.MasterVolume }, { "mic-record", () => c.MicRecordVolume },
                { "line-record", () => c.LineRecordVolume }, { "line-monitor", () => c.LineMonitorVolume },
                { "mic-monitor", () => c.MicMonitorVolume }, { "master-mute", () => c.MasterMute },
                { "line-monitor-mute", () => c.LineMonitorMute }, { "mic-monitor-mute", () => c.MicMonitorMute },
                { "mic-boost", () => c.MicBoost }, { "no-monitor", () => c.NoMonitor }, { "bass", () => c.Bass },
                { "treble", () => c.Treble }, { "midrange", () => c.MidRange }, { "mic-boost-level", () => c.MicBoostLevel } };

        foreach (string microphone in new[] { mic.Identifier, usb.Identifier })
        {
            using (var card = SoundCard.Open(speakers.Identifier, microphone, line.Identifier))
            {
                ControlSet controls = card.Controls;
                Check(!controls.Contains("virtual") && !controls.Contains("virtual-mute"), "the card's controls leave out the virtual device's");
                var named = properties(card);
                var written = new System.Collections.Generic.Dictionary<string, object>();
                int n = 0;
                foreach (string name in controls)
                {
                    n++;
                    try
                    {
                        switch (controls.KindOf(name))
                        {
                            case ControlKind.Volume: controls.SetVolume(name, 20 + 7 * n); written[name] = 20 + 7 * n; break;
                            case ControlKind.Switch: bool on = !controls.GetSwitch(name); controls.SetSwitch(name, on); written[name] = on; break;
                            case ControlKind.Boost: controls.SetBoost(name, 10); written[name] = 10; break;
                            default: controls.SetLevel(name, n % 10 - 4.5); written[name] = n % 10 - 4.5; break;
                        }
                    }
                    catch (TavinSoundException e)
                    {
                        Equal(ControlStatus.NoControl, e.Status, name + ": missing on this card, it reports no control");
                        Throws(ControlStatus.NoControl, () => { object v = controls[name]; }, name + ": and so does its read");
                    }
                }
                foreach (var pair in written)
                {
                    object byName = controls[pair.Key];
                    Equal(pair.Value.GetType(), byName.GetType(), pair.Key + " read by name as " + pair.Value.GetType().Name);
                    bool same = pair.Value is int ? Math.Abs((int)pair.Value - (int)byName) <= 1 : Equals(pair.Value, byName);
                    Check(same, pair.Key + " set by name to " + pair.Value + ", read back " + byName);
                    if (named.ContainsKey(pair.Key))
                        Equal(byName, named[pair.Key](), pair.Key + ": its named property reads what its name does");
                    reached.Add(pair.Key);
                }
                Check(named.Keys.All(controls.Contains), "every control with a named property has its name");
            }
        }
        using (var card = SoundCard.Open(speakers.Identifier, mic.Identifier, line.Identifier))
        {
            Check(card.Controls.All(reached.Contains), "every control of the card was set and read by name on one card or the other");
            Equal((object)ControlKind.MidRange, card.Controls.KindOf("midrange"), "mid-range is of its own kind");
            card.Controls["bass"] = 2;
            Equal((object)2.0, card.Controls["bass"], "a level set by name from an int reads back a double");
            card.Controls.SetVolume("master", 30);
            Rejected<ArgumentOutOfRangeException>(() => card.Controls.SetVolume("master", 101), "0 to 100", "a volume over 100 by name is refused");
            Rejected<ArgumentOutOfRangeException>(() => card.Controls["master"] = -1, "0 to 100", "and a volume under 0 through the indexer");
            Check(Math.Abs(card.MasterVolume - 30) <= 1, "before the call");
            Throws(ControlStatus.NoControl, () => card.Controls.SetBoost("mic-boost-level", 10), "a status other than Ok throws, as from the properties");
            try { card.Controls.GetBoost("mic-boost-level"); }
            catch (TavinSoundException e) { Equal("GetMicSliderBoost", e.Function, "and names the export"); }

            ControlSet c = card.Controls;
            var refused = new System.Collections.Generic.List<Tuple<string, Action, string>> {
                Tuple.Create("an unknown name", (Action)(() => c.GetVolume("no-such-control")), "\"no-such-control\""),
                Tuple.Create("an unknown name through the indexer", (Action)(() => { object v = c["Master"]; }), "\"Master\""),
                Tuple.Create("a level read as a volume", (Action)(() => c.GetVolume("bass")), "\"bass\" is a level"),
                Tuple.Create("a volume read as a level", (Action)(() => c.GetLevel("master")), "\"master\" is a volume"),
                Tuple.Create("a volume written as a switch", (Action)(() => c.SetSwitch("master", true)), "\"master\" is a volume"),
                Tuple.Create("a switch read as a boost", (Action)(() => c.GetBoost("master-mute")), "\"master-mute\" is a switch"),
                Tuple.Create("a boost written as a volume", (Action)(() => c.SetVolume("mic-boost-level", 10)), "\"mic-boost-level\" is a boost"),
                Tuple.Create("a bool written to a volume", (Action)(() => c["master"] = true), "\"master\" is a volume"),
                Tuple.Create("a text written to a level", (Action)(() => c["bass"] = "3"), "\"bass\" is a level"),
                Tuple.Create("the virtual device's control on the card", (Action)(() => c.GetVolume("virtual")), "\"virtual\" belongs to the virtual device"),
            };
            foreach (var r in refused)
                Rejected<ArgumentException>(r.Item2, r.Item3, "refused by name: " + r.Item1);
            Rejected<ArgumentNullException>(() => c.GetSwitch(null), "control", "refused by name: no name");
            Check(Math.Abs(card.MasterVolume - 30) <= 1 && card.Bass == 2.0, "nothing refused reached the card");
        }
        SoundCard closed = SoundCard.Open(speakers.Identifier, null, null);
        closed.Dispose();
        Throws(ControlStatus.NotOpen, () => closed.Controls.GetVolume("master"), "a closed card reports not open by name too");
    }

    static int Main()
    {
        TavinSim_LoadDefault();
        BeforeAnythingIsOpen();
        Device[] playback = Devices.Playback();
        Device[] recording = Devices.Recording();
        Equal(2, playback.Length, "two playback endpoints");
        Equal(3, recording.Length, "three recording endpoints");
        Equal("Speakers (Reference Audio)", playback[0].Name, "the first is the speakers");
        Func<string, Device> named = n => recording.First(d => d.Name == n);
        try
        {
            Session(playback[0], playback[1], named("Microphone (Reference Audio)"),
                    named("Line In (Reference Audio)"), named("Microphone (USB Reference Mic)"));
            Errors(playback[0], playback[1]);
            string fullCard = Environment.GetEnvironmentVariable("TAVIN_FULL_CARD");
            if (string.IsNullOrEmpty(fullCard))
            {
                Check(false, "TAVIN_FULL_CARD names the card that holds every control");
            }
            else
            {
                Equal(0, TavinSim_LoadFile(fullCard), "the card that holds every control loads");
                Device[] fullPlayback = Devices.Playback();
                Device[] fullRecording = Devices.Recording();
                Func<Device[], string, Device> on = (list, n) => list.First(d => d.Name == n);
                ByName(on(fullPlayback, "Speakers (API Test Audio)"), on(fullPlayback, "Virtual Cable (API Test)"),
                       on(fullRecording, "Microphone (API Test Audio)"), on(fullRecording, "Line In (API Test Audio)"),
                       on(fullRecording, "USB Microphone (API Test)"));
            }
        }
        catch (Exception e)
        {
            Check(false, "unexpected " + e);
        }
        foreach (string field in new[] { "outstandingRefs", "outstandingStrings", "comInitDepth", "overReleases", "callsOnReleased" })
            Equal(0L, Accounting(field), "accounting: " + field);
        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
