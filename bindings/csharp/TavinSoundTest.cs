// A host's session on the simulator's reference card through the C# binding: every export at
// least once, each control set and read back, the virtual device, closing with restore, and
// the errors a caller sees. One line per check, then "N passed, N failed"; exit status 1 on a
// failure. The program's .exe.config maps TavinSound and tavinsim to the built libraries.
using System;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using TavinSound;

static class TavinSoundTest
{
    [DllImport("tavinsim")] static extern void TavinSim_LoadDefault();
    [DllImport("tavinsim")] static extern int TavinSim_Load(string cardJson);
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
