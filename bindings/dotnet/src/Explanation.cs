// SPDX-License-Identifier: MIT
// The explanation library's documents as typed objects. The library writes
// each document once; the binding keeps its bytes and reads them with
// System.Text.Json's source-generated code (ExplanationJson below), so that
// nothing is looked up by reflection and the net8.0 assembly stays
// trimmable and compiles ahead of time. A text's document, about twelve
// times the text's size, is read when one of its members is first asked
// for; ToJson gives the bytes as the library wrote them.
using System;
using System.Collections.Generic;
using System.Collections.ObjectModel;
using System.Text;
using System.Text.Json;
using System.Text.Json.Serialization;
using System.Text.Json.Serialization.Metadata;
using System.Threading;

namespace Kestrova
{
    /// <summary>What became of a line of a system-information text: the four outcomes of
    /// the documents of schema version 1, which stay the same for that version.</summary>
    public enum LineOutcome
    {
        /// <summary>"taken": the line set a field of the record, perhaps not to the value
        /// it gives: a reason of "text-cut", "number-clamped" or "unknown-names" says so,
        /// and <see cref="Kestrova.LineCounts.Altered"/> counts such lines.</summary>
        Taken,
        /// <summary>"skipped": the parser read no key=value pair from it.</summary>
        Skipped,
        /// <summary>"refused": its key is read, but its value set nothing.</summary>
        Refused,
        /// <summary>"ignored": the library reads no such key (or the line repeats one
        /// that a later line sets again); the line has no effect.</summary>
        Ignored,
    }

    /// <summary>One line of a system-information text, as the explanation tells it
    /// (the member "lines" of the document).</summary>
    public sealed class ExplainedLine
    {
        [JsonConstructor]
        internal ExplainedLine()
        {
        }

        /// <summary>The line's number, from 1 ("line").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("line")]
        public int Line { get; internal set; }

        /// <summary>The byte offset of the line's start in the text ("offset").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("offset")]
        public long Offset { get; internal set; }

        /// <summary>The line's key as the parser read it, or null for a line it read no
        /// key from ("key").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("key")]
        public string? Key { get; internal set; }

        /// <summary>What became of the line ("outcome").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("outcome"), JsonConverter(typeof(LineOutcomeConverter))]
        public LineOutcome Outcome { get; internal set; }

        /// <summary>The reason code, such as "unknown-key" or "byte-order-mark" ("reason";
        /// 'kestrova help reasons' lists them).</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("reason")]
        public string Reason { get; internal set; } = string.Empty;

        /// <summary>The explanation of the line, in the device's and the text's terms
        /// ("message").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("message")]
        public string Message { get; internal set; } = string.Empty;

        /// <summary>The record's field that the line set or was meant for, or null
        /// ("field").</summary>
        [JsonInclude, JsonPropertyName("field")]
        public string? Field { get; internal set; }

        /// <summary>The key or value that the line may have meant, or null
        /// ("suggestion").</summary>
        [JsonInclude, JsonPropertyName("suggestion")]
        public string? Suggestion { get; internal set; }

        /// <summary>The line itself, without its line break ("text").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("text")]
        public string Text { get; internal set; } = string.Empty;
    }

    /// <summary>Something the text as a whole lost (the member "warnings" of the document).</summary>
    public sealed class ExplanationWarning
    {
        [JsonConstructor]
        internal ExplanationWarning()
        {
        }

        /// <summary>The warning's code, such as "byte-order-mark" or "no-model-line" ("code").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("code")]
        public string Code { get; internal set; } = string.Empty;

        /// <summary>What it means, in the device's and the text's terms ("message").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("message")]
        public string Message { get; internal set; } = string.Empty;
    }

    /// <summary>The number of lines of each outcome (the member "line_counts").</summary>
    public sealed class LineCounts
    {
        [JsonConstructor]
        internal LineCounts()
        {
        }

        /// <summary>Lines that set a field ("taken").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("taken")]
        public int Taken { get; internal set; }

        /// <summary>Lines the parser read no pair from ("skipped").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("skipped")]
        public int Skipped { get; internal set; }

        /// <summary>Lines whose value set nothing ("refused").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("refused")]
        public int Refused { get; internal set; }

        /// <summary>Lines without effect ("ignored").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("ignored")]
        public int Ignored { get; internal set; }

        /// <summary>Lines taken whose value was cut, clamped or lost names on the way
        /// ("altered"); they are counted in <see cref="Taken"/> too.</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("altered")]
        public int Altered { get; internal set; }
    }

    /// <summary>What the parser made of each line of a system-information text, and what
    /// the text as a whole lost, with the record that the parse gives.</summary>
    /// <remarks>The members are read from the library's document when one of them is
    /// first asked for; the object never changes and may be read from any number of
    /// threads at once. A document that is not of the schema this binding reads
    /// (<see cref="NativeExplain.SchemaVersion"/>) throws <see cref="JsonException"/>
    /// there.</remarks>
    public sealed class SysInfoExplanation
    {
        private readonly byte[] document;
        private string? json;
        private SysInfoDocument? decoded;

        internal SysInfoExplanation(byte[] document, SystemInformation record)
        {
            this.document = document;
            Record = record;
        }

        /// <summary>The record that <see cref="KestrovaLibrary.ParseSysInfo(byte[])"/> gives
        /// for the same text.</summary>
        public SystemInformation Record { get; }

        /// <summary>The version of the document's schema ("schema_version").</summary>
        public int SchemaVersion => Decoded.SchemaVersion;

        /// <summary>The number of lines of each outcome ("line_counts").</summary>
        public LineCounts LineCounts => Decoded.LineCounts!;

        /// <summary>What the text as a whole lost, such as its Model line to a byte-order
        /// mark ("warnings").</summary>
        public IReadOnlyList<ExplanationWarning> Warnings => Decoded.WarningList!;

        /// <summary>Each line of the text, in order ("lines").</summary>
        public IReadOnlyList<ExplainedLine> Lines => Decoded.LineList!;

        /// <summary>The library's document, as it wrote it.</summary>
        public string ToJson() => ExplanationJson.Once(ref json, document, d => ExplanationJson.Utf8.GetString(d));

        private SysInfoDocument Decoded => ExplanationJson.Once(ref decoded, document, d =>
        {
            SysInfoDocument read = ExplanationJson.Read(d, ExplanationJson.Default.SysInfoDocument);
            read.Seal();
            return read;
        });
    }

    /// <summary>A long code at the start of an identification string, and the friendly
    /// name it stands for (the member "long_code" of an id's document).</summary>
    public sealed class IdLongCode
    {
        [JsonConstructor]
        internal IdLongCode()
        {
        }

        /// <summary>The long code ("code").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("code")]
        public string Code { get; internal set; } = string.Empty;

        /// <summary>The friendly name it stands for ("stands_for").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("stands_for")]
        public string StandsFor { get; internal set; } = string.Empty;
    }

    /// <summary>Why an identification string maps to a friendly name, or why not, with
    /// the family and, for a near miss, the string it may have meant.</summary>
    /// <remarks>The object never changes and may be read from any number of threads at once.</remarks>
    public sealed class IdExplanation
    {
        private string json = string.Empty;
        private string[] explanation = Array.Empty<string>();

        [JsonConstructor]
        internal IdExplanation()
        {
        }

        /// <summary>The version of the document's schema ("schema_version").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("schema_version")]
        public int SchemaVersion { get; internal set; }

        /// <summary>Whether the library supports the device ("supported").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("supported")]
        public bool Supported { get; internal set; }

        /// <summary>The friendly name it maps to, or null when it is not supported
        /// ("FriendlyName").</summary>
        [JsonInclude, JsonPropertyName("FriendlyName")]
        public string? FriendlyName { get; internal set; }

        /// <summary>The reason code of the decision, such as "friendly-name" or
        /// "letter-case" ("reason").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("reason")]
        public string Reason { get; internal set; } = string.Empty;

        /// <summary>The family of the friendly name it begins with or comes nearest to,
        /// or null ("family").</summary>
        [JsonInclude, JsonPropertyName("family")]
        public string? Family { get; internal set; }

        /// <summary>For a string that is not supported, the one it may have meant, or null
        /// ("suggestion").</summary>
        [JsonInclude, JsonPropertyName("suggestion")]
        public string? Suggestion { get; internal set; }

        /// <summary>The long code it begins with, or null ("long_code").</summary>
        [JsonInclude, JsonPropertyName("long_code")]
        public IdLongCode? LongCode { get; internal set; }

        /// <summary>The explanation, one sentence an entry ("explanation").</summary>
        [JsonInclude, JsonRequired, JsonPropertyName("explanation")]
        internal string[] ExplanationArray
        {
            get => explanation;
            set => explanation = value ?? Array.Empty<string>();
        }

        /// <summary>The explanation, one sentence an entry ("explanation").</summary>
        [JsonIgnore]
        public IReadOnlyList<string> Explanation { get; private set; } = Array.Empty<string>();

        /// <summary>The library's document, as it wrote it.</summary>
        public string ToJson() => json;

        internal static IdExplanation Read(byte[] document)
        {
            IdExplanation e = ExplanationJson.Read(document, ExplanationJson.Default.IdExplanation);
            e.json = ExplanationJson.Utf8.GetString(document);
            e.Explanation = new ReadOnlyCollection<string>(e.explanation);
            return e;
        }
    }

    // A text's document less its record members, which the parse gives as
    // the binding's own record.
    internal sealed class SysInfoDocument
    {
        [JsonRequired, JsonPropertyName("schema_version")]
        public int SchemaVersion { get; set; }

        [JsonRequired, JsonPropertyName("line_counts")]
        public LineCounts? LineCounts { get; set; }

        [JsonRequired, JsonPropertyName("warnings")]
        public ExplanationWarning[]? Warnings { get; set; }

        [JsonRequired, JsonPropertyName("lines")]
        public ExplainedLine[]? Lines { get; set; }

        [JsonIgnore]
        public IReadOnlyList<ExplanationWarning>? WarningList { get; private set; }

        [JsonIgnore]
        public IReadOnlyList<ExplainedLine>? LineList { get; private set; }

        // The lists as hosts get them, which cannot be cast back to arrays
        // and changed.
        internal void Seal()
        {
            if (LineCounts == null || Warnings == null || Lines == null)
                throw new JsonException("the explanation document has a null line_counts, warnings or lines");
            WarningList = new ReadOnlyCollection<ExplanationWarning>(Warnings);
            LineList = new ReadOnlyCollection<ExplainedLine>(Lines);
        }
    }

    // The outcomes by their names in the document; any other name is no
    // outcome of the schema this binding reads.
    internal sealed class LineOutcomeConverter : JsonConverter<LineOutcome>
    {
        public override LineOutcome Read(ref Utf8JsonReader reader, Type typeToConvert, JsonSerializerOptions options)
        {
            if (reader.TokenType == JsonTokenType.String)
            {
                if (reader.ValueTextEquals("taken"))
                    return LineOutcome.Taken;
                if (reader.ValueTextEquals("skipped"))
                    return LineOutcome.Skipped;
                if (reader.ValueTextEquals("refused"))
                    return LineOutcome.Refused;
                if (reader.ValueTextEquals("ignored"))
                    return LineOutcome.Ignored;
            }
            throw new JsonException("a line's outcome is not one of taken, skipped, refused, ignored");
        }

        public override void Write(Utf8JsonWriter writer, LineOutcome value, JsonSerializerOptions options)
        {
            writer.WriteStringValue(Name(value));
        }

        internal static string Name(LineOutcome value)
        {
            switch (value)
            {
                case LineOutcome.Taken: return "taken";
                case LineOutcome.Skipped: return "skipped";
                case LineOutcome.Refused: return "refused";
                case LineOutcome.Ignored: return "ignored";
                default: throw new ArgumentOutOfRangeException(nameof(value));
            }
        }
    }

    // The source-generated readers of the documents; the members that no
    // type names (a text's record members) are skipped.
    [JsonSourceGenerationOptions(GenerationMode = JsonSourceGenerationMode.Metadata)]
    [JsonSerializable(typeof(SysInfoDocument))]
    [JsonSerializable(typeof(IdExplanation))]
    internal sealed partial class ExplanationJson : JsonSerializerContext
    {
        internal static readonly Encoding Utf8 = new UTF8Encoding(false, false);

        // The document read as a T; a document that is JSON's null is none.
        internal static T Read<T>(byte[] document, JsonTypeInfo<T> type) where T : class =>
            JsonSerializer.Deserialize(document, type) ?? throw new JsonException("the explanation document is null");

        // What slot holds, or else what make makes of state, kept there: of
        // the threads that find the slot empty at once, each makes its own
        // and all return the one that went in first.
        internal static T Once<T, TState>(ref T? slot, TState state, Func<TState, T> make) where T : class
        {
            T? value = Volatile.Read(ref slot);
            if (value != null)
                return value;
            value = make(state);
            return Interlocked.CompareExchange(ref slot, value, null) ?? value;
        }
    }
}
