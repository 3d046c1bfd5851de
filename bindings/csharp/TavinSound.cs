// TavinSound from .NET: the exports as P/Invoke declarations (NativeMethods) and a small
// IDisposable wrapper over them (SoundCard, VirtualDevice, Devices), whose controls are also
// reached by the names the table gives them (SoundCard.Controls, VirtualDevice.Controls).
//
//   Device speakers = Devices.Playback()[0];
//   using (var card = SoundCard.Open(speakers.Identifier, "b36eb598", null))
//   {
//       card.MasterVolume = 50;      // percent
//       card.Bass = 3.5;             // decibels
//       card.MicBoost = true;
//       card.Controls.SetSwitch("no-monitor", true);
//   }                                // closed, and what the card held at open written back
//
// A host compiles this file together with TavinSoundExports.cs, which the build makes from the
// table of the exports (build directory, bindings/csharp/): the declarations of NativeMethods
// and the table of the controls by name.
//
// On Windows the library is TavinSound.dll (the 32-bit DLL's functions are __stdcall; 64-bit
// Windows has one convention). With Mono elsewhere, map the name to the shared library in the
// program's .exe.config: <dllmap dll="TavinSound" target="/path/to/libtavinsound.so"/>.
// The library keeps one sound card and one virtual device per process: make one call at a time.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Text;

namespace TavinSound
{
    // Written by the accessors through their status argument, returned by GetEQRange.
    public enum ControlStatus
    {
        Ok = 0,
        NoControl = 1,  // the control was not found when its device was opened
        Failed = 2,     // the sound system refused the call on the control
        NotOpen = 3,    // no device is open
    }

    // The functions exactly as exported, declared in TavinSoundExports.cs, which the build makes
    // from the table of the exports (bindings/csharp/make_exports.py): one P/Invoke declaration
    // per export, its parameters as the table names them. Name and identifier buffers are byte
    // arrays of NameBufferSize bytes (the library writes at most 254 and the terminator); texts
    // passed in are 8-bit strings. What the results mean:
    //   - an accessor returns its value (a percent, a switch's 0 or 1, a boost level) and writes
    //     a ControlStatus into status; GetMidRange and SetMidRange return 1 on every path, only
    //     the status tells. GetEQRange returns a ControlStatus (0, 1 or 3);
    //     GetMicSliderDetails takes its status first.
    //   - OpenSoundCard: 0 when every named device opened; else the exclusive-or of 1
    //     (playback), 3 (microphone) and 6 (line input) for those that did not. An empty text
    //     skips its device.
    //   - CloseSoundCard writes back every saved setting first when the low byte of restore is
    //     not zero.
    //   - GetDeviceNames fills playback, line input, microphone: a buffer whose device has no
    //     name is not written.
    public static partial class NativeMethods
    {
        public const string Library = "TavinSound";
        public const int NameBufferSize = 255;
    }

    // A call that failed: the export, the status it reported (null where it reports none) and
    // its result.
    public class TavinSoundException : Exception
    {
        public string Function { get; private set; }
        public ControlStatus? Status { get; private set; }
        public int Result { get; private set; }

        public TavinSoundException(string function, ControlStatus? status, int result, string message)
            : base(function + ": " + message)
        {
            Function = function;
            Status = status;
            Result = result;
        }
    }

    public struct LevelRange
    {
        public double Minimum, Maximum, Step;
        public LevelRange(double minimum, double maximum, double step)
        {
            Minimum = minimum;
            Maximum = maximum;
            Step = step;
        }
        public override string ToString() { return Minimum + " .. " + Maximum + ", step " + Step; }
    }

    public struct Device
    {
        public int Index;
        public string Name, Identifier;
    }

    static class Native
    {
        // Friendly names come back as the low byte of each UTF-16 unit: Latin-1 read back.
        static readonly Encoding Latin1 = Encoding.GetEncoding(28591);

        public static string Text(byte[] buffer)
        {
            int length = Array.IndexOf(buffer, (byte)0);
            return Latin1.GetString(buffer, 0, length < 0 ? buffer.Length : length);
        }

        // The accessor's result, unless its status says it failed.
        public static int Checked(string function, int result, int status)
        {
            if (status != (int)ControlStatus.Ok)
                throw new TavinSoundException(function, (ControlStatus)status, result,
                                              ((ControlStatus)status).ToString());
            return result;
        }

        public static int Percent(int value)
        {
            if (value < 0 || value > 100)
                throw new ArgumentOutOfRangeException("value", value, "a volume is 0 to 100 %");
            return value;
        }

        public static int Switch(bool on) { return on ? 1 : 0; }

        // A device text as the library reads it: "" for null. A NUL would end the text there,
        // and the library would look for what came before it: refused.
        public static string DeviceText(string text, string parameter)
        {
            if (text != null && text.IndexOf('\0') >= 0)
                throw new ArgumentException("a device text cannot hold a NUL", parameter);
            return text ?? "";
        }
    }

    // What a control's value is, by its kind: Volume a percent (int, 0 to 100), Switch a bool,
    // Tone and MidRange a level in decibels (double), Boost a level in whole decibels (int).
    public enum ControlKind
    {
        Volume,
        Switch,
        Tone,
        MidRange,
        Boost,
    }

    enum ControlOwner
    {
        SoundCard,
        VirtualDevice,
    }

    // The shapes of the accessors a control is read and written through.
    delegate int IntGetter(out int status);
    delegate int IntSetter(int value, out int status);
    delegate int LevelGetter(out double level, out int status);
    delegate int LevelSetter(double level, out int status);

    // One control of the table: its name, kind and owner, and its getter and setter (either may
    // be missing: null, with a null name). TavinSoundExports.cs lists them (ControlTable).
    sealed class ControlEntry
    {
        public readonly string Name, GetterName, SetterName;
        public readonly ControlKind Kind;
        public readonly ControlOwner Owner;
        readonly IntGetter intGetter;
        readonly IntSetter intSetter;
        readonly LevelGetter levelGetter;
        readonly LevelSetter levelSetter;

        ControlEntry(string name, ControlKind kind, ControlOwner owner, string getterName, string setterName)
        {
            Name = name;
            Kind = kind;
            Owner = owner;
            GetterName = getterName;
            SetterName = setterName;
        }

        public ControlEntry(string name, ControlKind kind, ControlOwner owner,
                            string getterName, IntGetter getter, string setterName, IntSetter setter)
            : this(name, kind, owner, getterName, setterName)
        {
            intGetter = getter;
            intSetter = setter;
        }

        public ControlEntry(string name, ControlKind kind, ControlOwner owner,
                            string getterName, LevelGetter getter, string setterName, LevelSetter setter)
            : this(name, kind, owner, getterName, setterName)
        {
            levelGetter = getter;
            levelSetter = setter;
        }

        public bool IsLevel { get { return Kind == ControlKind.Tone || Kind == ControlKind.MidRange; } }
        public bool CanRead { get { return GetterName != null; } }
        public bool CanWrite { get { return SetterName != null; } }

        // As the named properties call the accessors: a status other than Ok throws.
        public int ReadInt()
        {
            int s;
            return Native.Checked(GetterName, intGetter(out s), s);
        }

        public void WriteInt(int value)
        {
            int s;
            Native.Checked(SetterName, intSetter(value, out s), s);
        }

        public double ReadLevel()
        {
            int s;
            double level;
            Native.Checked(GetterName, levelGetter(out level, out s), s);
            return level;
        }

        public void WriteLevel(double level)
        {
            int s;
            Native.Checked(SetterName, levelSetter(level, out s), s);
        }
    }

    // Apart from ControlTable, whose entries are in place before either set reads them (the
    // order of static initializers across a partial class's files is not defined).
    static class ControlSets
    {
        public static readonly ControlSet SoundCard = new ControlSet(ControlOwner.SoundCard, "the sound card");
        public static readonly ControlSet VirtualDevice = new ControlSet(ControlOwner.VirtualDevice, "the virtual device");
    }

    // The controls of the sound card (SoundCard.Controls) or of the virtual device
    // (VirtualDevice.Controls) by the names the table gives them ("master", "bass",
    // "mic-boost-level"), so that a host reaches a control this binding has no property for:
    //
    //   foreach (string name in card.Controls)
    //       Console.WriteLine(name + ": " + card.Controls[name]);   // int, bool or double
    //   card.Controls.SetVolume("master", 50);                      // percent
    //   card.Controls.SetLevel("bass", 3.5);                        // decibels
    //   bool muted = card.Controls.GetSwitch("master-mute");
    //
    // A name that is not one of this object's controls, or that is read or written as another
    // kind than its own, throws ArgumentException naming the control. A volume out of 0 .. 100
    // throws ArgumentOutOfRangeException before the call; a status other than Ok throws
    // TavinSoundException, as the named properties do.
    public sealed class ControlSet : IEnumerable<string>
    {
        readonly string ownerName;
        readonly Dictionary<string, ControlEntry> entries = new Dictionary<string, ControlEntry>(StringComparer.Ordinal);
        readonly List<string> names = new List<string>();

        internal ControlSet(ControlOwner owner, string ownerName)
        {
            this.ownerName = ownerName;
            foreach (ControlEntry entry in ControlTable.Entries)
            {
                if (entry.Owner != owner) continue;
                entries.Add(entry.Name, entry);
                names.Add(entry.Name);
            }
        }

        // This object's controls, in the table's order.
        public IList<string> Names { get { return names.AsReadOnly(); } }
        public IEnumerator<string> GetEnumerator() { return names.GetEnumerator(); }
        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        public bool Contains(string control) { return control != null && entries.ContainsKey(control); }
        public ControlKind KindOf(string control) { return Entry(control).Kind; }

        public int GetVolume(string control) { return Entry(control, ControlKind.Volume, true).ReadInt(); }
        public void SetVolume(string control, int percent) { Entry(control, ControlKind.Volume, false).WriteInt(Native.Percent(percent)); }
        public bool GetSwitch(string control) { return Entry(control, ControlKind.Switch, true).ReadInt() != 0; }
        public void SetSwitch(string control, bool on) { Entry(control, ControlKind.Switch, false).WriteInt(Native.Switch(on)); }
        // Tone and MidRange controls, in decibels.
        public double GetLevel(string control) { return Entry(control, ControlKind.Tone, true).ReadLevel(); }
        public void SetLevel(string control, double decibels) { Entry(control, ControlKind.Tone, false).WriteLevel(decibels); }
        // Boost controls, in whole decibels.
        public int GetBoost(string control) { return Entry(control, ControlKind.Boost, true).ReadInt(); }
        public void SetBoost(string control, int decibels) { Entry(control, ControlKind.Boost, false).WriteInt(decibels); }

        // The value as its kind has it: an int (Volume, Boost), a bool (Switch) or a double (Tone,
        // MidRange). Setting takes the same types; a level also takes any other number.
        public object this[string control]
        {
            get
            {
                ControlEntry entry = Entry(control);
                switch (entry.Kind)
                {
                    case ControlKind.Volume: return GetVolume(control);
                    case ControlKind.Switch: return GetSwitch(control);
                    case ControlKind.Boost: return GetBoost(control);
                    default: return GetLevel(control);
                }
            }
            set
            {
                ControlEntry entry = Entry(control);
                if (entry.IsLevel && IsNumber(value))
                    SetLevel(control, Convert.ToDouble(value, CultureInfo.InvariantCulture));
                else if (entry.Kind == ControlKind.Switch && value is bool)
                    SetSwitch(control, (bool)value);
                else if (entry.Kind == ControlKind.Volume && value is int)
                    SetVolume(control, (int)value);
                else if (entry.Kind == ControlKind.Boost && value is int)
                    SetBoost(control, (int)value);
                else
                    throw new ArgumentException("the control \"" + control + "\" is " + Describe(entry.Kind) + ", not " +
                                                (value == null ? "null" : "a " + value.GetType().Name), "control");
            }
        }

        ControlEntry Entry(string control)
        {
            if (control == null)
                throw new ArgumentNullException("control");
            ControlEntry entry;
            if (entries.TryGetValue(control, out entry))
                return entry;
            foreach (ControlSet other in new[] { ControlSets.SoundCard, ControlSets.VirtualDevice })
                if (other != this && other.entries.ContainsKey(control))
                    throw new ArgumentException("the control \"" + control + "\" belongs to " + other.ownerName +
                                                ", not to " + ownerName, "control");
            throw new ArgumentException("no control \"" + control + "\" on " + ownerName + " (its controls: " +
                                        string.Join(", ", names) + ")", "control");
        }

        // The control, when it is of the kind asked for (Tone stands for both levels) and has the
        // accessor asked for.
        ControlEntry Entry(string control, ControlKind kind, bool read)
        {
            ControlEntry entry = Entry(control);
            if (kind == ControlKind.Tone ? !entry.IsLevel : entry.Kind != kind)
                throw new ArgumentException("the control \"" + control + "\" is " + Describe(entry.Kind) + ", not " +
                                            Describe(kind), "control");
            if (read ? !entry.CanRead : !entry.CanWrite)
                throw new ArgumentException("the control \"" + control + "\" cannot be " + (read ? "read" : "written"), "control");
            return entry;
        }

        static bool IsNumber(object value)
        {
            return value is double || value is float || value is decimal || value is int || value is long ||
                   value is short || value is sbyte || value is uint || value is ulong || value is ushort || value is byte;
        }

        static string Describe(ControlKind kind)
        {
            switch (kind)
            {
                case ControlKind.Volume: return "a volume (int percent: GetVolume, SetVolume)";
                case ControlKind.Switch: return "a switch (bool: GetSwitch, SetSwitch)";
                case ControlKind.Boost: return "a boost level (int decibels: GetBoost, SetBoost)";
                default: return "a level (double decibels: GetLevel, SetLevel)";
            }
        }
    }

    public static class Devices
    {
        public static Device[] Playback()
        {
            return List("GetPlayBackDevice", NativeMethods.GetNumberPlayDevices, NativeMethods.GetPlayBackDevice);
        }

        public static Device[] Recording()
        {
            return List("GetRecordDevice", NativeMethods.GetNumberRecordDevices, NativeMethods.GetRecordDevice);
        }

        delegate int Count(out int count);

        static Device[] List(string function, Count count, Func<uint, byte[], byte[], int> device)
        {
            int n;
            int result = count(out n);
            if (result != 0)
                throw new TavinSoundException(function, null, result, "the endpoints could not be counted");
            var devices = new Device[n];
            for (int i = 0; i < n; i++)
            {
                var name = new byte[NativeMethods.NameBufferSize];
                var identifier = new byte[NativeMethods.NameBufferSize];
                result = device((uint)i, name, identifier);
                if (result != 0)  // the endpoints changed since they were counted
                    throw new TavinSoundException(function, null, result, "no endpoint " + i);
                devices[i] = new Device { Index = i, Name = Native.Text(name), Identifier = Native.Text(identifier) };
            }
            return devices;
        }
    }

    // The open sound card. Disposing closes it, writing back what it held at open when Restore is
    // true. Reading or setting a control throws TavinSoundException with the status.
    //
    // The library keeps one sound card per process: a second Open while one is open throws
    // InvalidOperationException (closing the first would close the second's devices).
    public sealed class SoundCard : IDisposable
    {
        public bool Restore { get; set; }
        public bool IsClosed { get; private set; }

        static readonly object Lock = new object();
        static SoundCard open;

        SoundCard(bool restore) { Restore = restore; }

        // Opens the devices whose text (a part of the endpoint identifier) is not null or empty;
        // at least one must be given.
        public static SoundCard Open(string playback, string mic, string line, bool restore = true)
        {
            if (string.IsNullOrEmpty(playback) && string.IsNullOrEmpty(mic) && string.IsNullOrEmpty(line))
                throw new ArgumentException("name at least one device (or use OpenDefaults)");
            string playbackText = Native.DeviceText(playback, "playback");
            string micText = Native.DeviceText(mic, "mic");
            string lineText = Native.DeviceText(line, "line");
            lock (Lock)
            {
                Claim();
                int code = NativeMethods.OpenSoundCard(playbackText, micText, lineText);
                if (code != 0)
                {
                    NativeMethods.CloseSoundCard(0);
                    throw new TavinSoundException("OpenSoundCard", null, code, "could not open " + Failed(code));
                }
                return open = new SoundCard(restore);
            }
        }

        // The default playback device, and the default recording device as the microphone (when
        // its name holds "MIC") or else as the line input.
        public static SoundCard OpenDefaults(bool restore = true)
        {
            lock (Lock)
            {
                Claim();
                int code = NativeMethods.OpenDefaultDevices();
                if (code != 0)
                {
                    NativeMethods.CloseSoundCard(0);
                    throw new TavinSoundException("OpenDefaultDevices", null, code, "no recording device");
                }
                return open = new SoundCard(restore);
            }
        }

        static void Claim()
        {
            if (open != null && !open.IsClosed)
                throw new InvalidOperationException("a sound card is open already: close it first");
        }

        static string Failed(int code)
        {
            // Every set of failed devices gives a different exclusive-or.
            var names = new[] { "playback", "mic", "line" };
            var values = new[] { 1, 3, 6 };
            for (int mask = 1; mask < 8; mask++)
            {
                int value = 0;
                var failed = new StringBuilder();
                for (int bit = 0; bit < 3; bit++)
                {
                    if ((mask >> bit & 1) == 0) continue;
                    value ^= values[bit];
                    failed.Append(failed.Length > 0 ? ", " : "").Append(names[bit]);
                }
                if (value == code) return failed.ToString();
            }
            return "an unknown device (" + code + ")";
        }

        // Every control of the sound card by its name (ControlSet).
        public ControlSet Controls { get { return ControlSets.SoundCard; } }

        public int MasterVolume
        {
            get { int s; return Native.Checked("GetMasterVolume", NativeMethods.GetMasterVolume(out s), s); }
            set { int s; Native.Checked("SetMasterVolume", NativeMethods.SetMasterVolume(Native.Percent(value), out s), s); }
        }
        public bool MasterMute
        {
            get { int s; return Native.Checked("GetMasterMute", NativeMethods.GetMasterMute(out s), s) != 0; }
            set { int s; Native.Checked("SetMasterMute", NativeMethods.SetMasterMute(Native.Switch(value), out s), s); }
        }
        public int MicRecordVolume
        {
            get { int s; return Native.Checked("GetMicRecordVolume", NativeMethods.GetMicRecordVolume(out s), s); }
            set { int s; Native.Checked("SetMicRecordVolume", NativeMethods.SetMicRecordVolume(Native.Percent(value), out s), s); }
        }
        public int LineRecordVolume
        {
            get { int s; return Native.Checked("GetLineRecordVolume", NativeMethods.GetLineRecordVolume(out s), s); }
            set { int s; Native.Checked("SetLineRecordVolume", NativeMethods.SetLineRecordVolume(Native.Percent(value), out s), s); }
        }
        public int LineMonitorVolume
        {
            get { int s; return Native.Checked("GetLinePlayBack", NativeMethods.GetLinePlayBack(out s), s); }
            set { int s; Native.Checked("SetLinePlayBack", NativeMethods.SetLinePlayBack(Native.Percent(value), out s), s); }
        }
        public bool LineMonitorMute
        {
            get { int s; return Native.Checked("GetLinePlayBackMute", NativeMethods.GetLinePlayBackMute(out s), s) != 0; }
            set { int s; Native.Checked("SetLinePlayBackMute", NativeMethods.SetLinePlayBackMute(Native.Switch(value), out s), s); }
        }
        public int MicMonitorVolume
        {
            get { int s; return Native.Checked("GetMicPlayBack", NativeMethods.GetMicPlayBack(out s), s); }
            set { int s; Native.Checked("SetMicPlayBack", NativeMethods.SetMicPlayBack(Native.Percent(value), out s), s); }
        }
        public bool MicMonitorMute
        {
            get { int s; return Native.Checked("GetMicPlayBackMute", NativeMethods.GetMicPlayBackMute(out s), s) != 0; }
            set { int s; Native.Checked("SetMicPlayBackMute", NativeMethods.SetMicPlayBackMute(Native.Switch(value), out s), s); }
        }
        public bool MicBoost
        {
            get { int s; return Native.Checked("GetMicBoost", NativeMethods.GetMicBoost(out s), s) != 0; }
            set { int s; Native.Checked("SetMicBoost", NativeMethods.SetMicBoost(Native.Switch(value), out s), s); }
        }
        // The switch found on the line-input path.
        public bool NoMonitor
        {
            get { int s; return Native.Checked("GetNoMonitor", NativeMethods.GetNoMonitor(out s), s) != 0; }
            set { int s; Native.Checked("SetNoMonitor", NativeMethods.SetNoMonitor(Native.Switch(value), out s), s); }
        }
        // Tone levels in decibels.
        public double Bass
        {
            get { int s; double level; Native.Checked("GetBass", NativeMethods.GetBass(out level, out s), s); return level; }
            set { int s; Native.Checked("SetBass", NativeMethods.SetBass(value, out s), s); }
        }
        public double Treble
        {
            get { int s; double level; Native.Checked("GetTreble", NativeMethods.GetTreble(out level, out s), s); return level; }
            set { int s; Native.Checked("SetTreble", NativeMethods.SetTreble(value, out s), s); }
        }
        public double MidRange
        {
            get { int s; double level; Native.Checked("GetMidRange", NativeMethods.GetMidRange(out level, out s), s); return level; }
            set { int s; Native.Checked("SetMidRange", NativeMethods.SetMidRange(value, out s), s); }
        }
        public LevelRange EqRange
        {
            get
            {
                double minimum, maximum, step;
                int status = NativeMethods.GetEQRange(out minimum, out maximum, out step);
                Native.Checked("GetEQRange", status, status);
                return new LevelRange(minimum, maximum, step);
            }
        }
        // The microphone's boost level in whole decibels (a microphone with a level, not a switch).
        public int MicBoostLevel
        {
            get { int s; return Native.Checked("GetMicSliderBoost", NativeMethods.GetMicSliderBoost(out s), s); }
            set { int s; Native.Checked("SetMicSliderBoost", NativeMethods.SetMicSliderBoost(value, out s), s); }
        }
        public LevelRange MicBoostRange
        {
            get
            {
                int s, minimum, maximum, step;
                Native.Checked("GetMicSliderDetails", NativeMethods.GetMicSliderDetails(out s, out minimum, out maximum, out step), s);
                return new LevelRange(minimum, maximum, step);
            }
        }

        // The opened devices' names; null for a device not opened.
        public string PlaybackName { get { return Names()[0]; } }
        public string MicName { get { return Names()[2]; } }
        public string LineName { get { return Names()[1]; } }

        string[] Names()
        {
            var buffers = new[] { new byte[NativeMethods.NameBufferSize], new byte[NativeMethods.NameBufferSize],
                                  new byte[NativeMethods.NameBufferSize] };
            NativeMethods.GetDeviceNames(buffers[0], buffers[1], buffers[2]);
            return Array.ConvertAll(buffers, b => b[0] == 0 ? null : Native.Text(b));
        }

        public void Close(bool restore)
        {
            lock (Lock)
            {
                if (IsClosed) return;
                NativeMethods.CloseSoundCard(restore ? 1 : 0);
                IsClosed = true;
                open = null;
            }
        }

        public void Dispose() { Close(Restore); }
    }

    // A second playback endpoint's volume and mute, opened on its own. Disposing closes it (its
    // settings are not written back). One at a time, as the sound card.
    public sealed class VirtualDevice : IDisposable
    {
        bool closed;

        static readonly object Lock = new object();
        static VirtualDevice open;

        VirtualDevice() { }

        // Opens the playback endpoint whose identifier holds text (not null or empty).
        public static VirtualDevice Open(string text)
        {
            if (string.IsNullOrEmpty(text))
                throw new ArgumentException("name the virtual device: a part of its endpoint identifier");
            string deviceText = Native.DeviceText(text, "text");
            lock (Lock)
            {
                if (open != null && !open.closed)
                    throw new InvalidOperationException("a virtual device is open already: close it first");
                int result = NativeMethods.OpenVirtual_1(deviceText);
                if (result != 0)
                {
                    // A failed open may still hold the endpoint's volume.
                    NativeMethods.CloseVirtual_1();
                    throw new TavinSoundException("OpenVirtual_1", null, result, "could not open \"" + text + "\"");
                }
                return open = new VirtualDevice();
            }
        }

        // The virtual device's controls by their names ("virtual", "virtual-mute").
        public ControlSet Controls { get { return ControlSets.VirtualDevice; } }

        public int Volume
        {
            get { int s; return Native.Checked("GetVirtualVolume", NativeMethods.GetVirtualVolume(out s), s); }
            set { int s; Native.Checked("SetVirtualVolume", NativeMethods.SetVirtualVolume(Native.Percent(value), out s), s); }
        }
        public bool Mute
        {
            get { int s; return Native.Checked("GetVirtualMute", NativeMethods.GetVirtualMute(out s), s) != 0; }
            set { int s; Native.Checked("SetVirtualMute", NativeMethods.SetVirtualMute(Native.Switch(value), out s), s); }
        }

        public void Dispose()
        {
            lock (Lock)
            {
                if (closed) return;
                NativeMethods.CloseVirtual_1();
                closed = true;
                open = null;
            }
        }
    }
}
