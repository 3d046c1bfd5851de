// A host's first lines: list the endpoints, open the system's default devices, set and read a
// few controls, and close, writing back what the card held when it was opened.
using System;
using System.Globalization;
using TavinSound;

static class Example
{
    static void Main()
    {
        foreach (Device device in Devices.Playback())
            Console.WriteLine("playback #" + device.Index + ": " + device.Name);

        using (SoundCard card = SoundCard.OpenDefaults(restore: true))
        {
            Console.WriteLine("opened: " + card.PlaybackName + " / " + card.MicName);
            card.MasterVolume = 50;  // percent
            card.Bass = 3.5;         // decibels
            Console.WriteLine("master " + card.MasterVolume + " %, muted: " + card.MasterMute +
                              ", bass " + card.Bass.ToString("+0.0;-0.0", CultureInfo.InvariantCulture) + " dB");
            try
            {
                card.MicBoost = true;
            }
            catch (TavinSoundException e) when (e.Status == ControlStatus.NoControl)
            {
                Console.WriteLine("this microphone has no boost switch");
            }
        }
    }
}
