// TavinSound from .NET: the 44 exports as P/Invoke declarations (NativeMethods) and a small
// IDisposable wrapper over them (SoundCard, VirtualDevice, Devices).
//
//   Device speakers = Devices.Playback()[0];
//   using (var card = SoundCard.Open(speakers.Identifier, "b36eb598", null))
//   {
//       card.MasterVolume = 50;      // percent
//       card.Bass = 3.5;             // decibels
//       card.MicBoost = true;
//   }                                // closed, and what the card held at open written back
//
// On Windows the library is TavinSound.dll (the 32-bit DLL's functions are __stdcall; 64-bit
// Windows has one convention). With Mono elsewhere, map the name to the shared library in the
// program's .exe.config: <dllmap dll="TavinSound" target="/path/to/libtavinsound.so"/>.
// The library keeps one sound card and one virtual device per process: make one call at a time.
using System;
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

    // The functions exactly as exported. Name and identifier buffers are byte arrays of
    // NameBufferSize bytes (the library writes at most 254 and the terminator); texts passed in
    // are 8-bit strings.
    public static class NativeMethods
    {
        public const string Library = "TavinSound";
        public const int NameBufferSize = 255;

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMasterVolume(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetMasterVolume(int percent, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetVirtualVolume(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetVirtualVolume(int percent, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMicRecordVolume(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetMicRecordVolume(int percent, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetLineRecordVolume(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetLineRecordVolume(int percent, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetLinePlayBack(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetLinePlayBack(int percent, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMicPlayBack(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetMicPlayBack(int percent, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMasterMute(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetMasterMute(int mute, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetVirtualMute(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetVirtualMute(int mute, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetLinePlayBackMute(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetLinePlayBackMute(int mute, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMicPlayBackMute(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetMicPlayBackMute(int mute, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMicBoost(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetMicBoost(int on, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetNoMonitor(out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetNoMonitor(int on, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetBass(out double level, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetBass(double level, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetTreble(out double level, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetTreble(double level, out int status);
        // GetMidRange and SetMidRange return 1 on every path: only the status tells.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMidRange(out double level, out int status);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetMidRange(double level, out int status);
        // Returns a ControlStatus: 0, 1 or 3.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetEQRange(out double minimum, out double maximum, out double step);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMicSliderBoost(out int status);
        // The status comes first here.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetMicSliderDetails(out int status, out int minimum, out int maximum,
                                                     out int step);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SetMicSliderBoost(int level, out int status);

        // 0: every named device opened; else the exclusive-or of 1 (playback), 3 (microphone)
        // and 6 (line input) for those that did not. An empty text skips its device.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int OpenSoundCard([MarshalAs(UnmanagedType.LPStr)] string playbackText,
                                               [MarshalAs(UnmanagedType.LPStr)] string micText,
                                               [MarshalAs(UnmanagedType.LPStr)] string lineText);
        // Writes back every saved setting first when the low byte of restore is not zero.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int CloseSoundCard(int restore);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int OpenDefaultDevices();
        // Playback, line input, microphone: a buffer whose device has no name is not written.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern void GetDeviceNames([Out] byte[] playbackName, [Out] byte[] lineName,
                                                 [Out] byte[] micName);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetNumberPlayDevices(out int count);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetNumberRecordDevices(out int count);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetPlayBackDevice(uint index, [Out] byte[] name, [Out] byte[] identifier);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int GetRecordDevice(uint index, [Out] byte[] name, [Out] byte[] identifier);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int OpenVirtual_1([MarshalAs(UnmanagedType.LPStr)] string text);
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int CloseVirtual_1();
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
